#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Distinct texts numbered 0, 1, ... in the order they first came, kept one after the other in one
// block. Long runs file hundreds of thousands of texts (a chart hash per play, a value per
// timeline item); an open-addressing index over the block finds most of them in one or two memory
// reads where a node-based map needs several and an allocation per text.
class TextIndex {
public:
    // The number of `text`, which is added when it is new.
    std::uint32_t indexOf(std::string_view text);
    std::size_t size() const noexcept { return m_ends.size(); }
    std::string_view operator[](std::size_t index) const;

private:
    void grow();

    std::string m_texts;                 // every text, one after the other
    std::vector<std::uint32_t> m_ends;   // where each text ends in m_texts
    std::vector<std::uint64_t> m_slots;  // high half of the text's hash, number + 1; 0 is free
};
