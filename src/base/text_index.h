#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Distinct texts numbered 0, 1, ... in the order they first came, kept one after the other in one
// block. Long runs file millions of texts (a chart hash per play, a value per timeline item); an
// open-addressing index over the block finds most of them in one memory read where a node-based
// map needs several and an allocation per text. A short text (a time, a BP) is held in its slot
// itself, so that finding it again never reads the block.
class TextIndex {
public:
    // The number of `text`, which is added when it is new.
    std::uint32_t indexOf(std::string_view text);
    std::size_t size() const noexcept { return m_ends.size(); }
    std::string_view operator[](std::size_t index) const;

private:
    // What a slot knows of its text: a short text's bytes, zero-padded, and its length; else the
    // text's hash and kLongText.
    struct Key {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::uint32_t shape = 0;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        std::uint32_t numberPlusOne = 0;  // 0: free
    };
    static constexpr std::uint32_t kLongText = UINT32_MAX;

    static Key keyOf(std::string_view text) noexcept;
    static std::size_t positionOf(const Key& key) noexcept;
    void grow();

    std::string m_texts;                // every text, one after the other
    std::vector<std::uint32_t> m_ends;  // where each text ends in m_texts
    std::vector<Slot> m_slots;
};
