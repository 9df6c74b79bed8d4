#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Chart hashes (hex MD5 and SHA-256 texts, or a course's members' hashes joined), numbered 0, 1,
// ... in the order they are added. A lookup takes a text as a database column gives it, in
// either letter case, and touches one slot of a flat table in most cases: passes over a song
// table look up every row's hashes, and nearly all of them miss.
class DigestIndex {
public:
    static constexpr std::uint32_t kMissing = UINT32_MAX;

    // The number of `digest`, which is added (lower-cased) when it is new.
    std::uint32_t add(std::string_view digest);
    // The number of `text` where it was added in any letter case; kMissing otherwise.
    std::uint32_t find(std::string_view text) const noexcept;

    std::size_t size() const noexcept { return m_ends.size(); }
    bool empty() const noexcept { return m_ends.empty(); }
    // The lower-cased text of number `id`, valid until the next add.
    std::string_view text(std::uint32_t id) const noexcept {
        const std::size_t begin = id == 0 ? 0 : m_ends[id - 1];
        return std::string_view(m_texts).substr(begin, m_ends[id] - begin);
    }

private:
    // A number plus one (0: free) and the upper half of its text's fingerprint, so that most
    // misses end without reading a text.
    struct Slot {
        std::uint32_t idPlusOne = 0;
        std::uint32_t tag = 0;
    };

    void growSlots();
    void place(std::uint32_t id, std::uint64_t fingerprint) noexcept;
    bool mayHold(std::uint32_t tag) const noexcept;

    // The texts one after another, where a hit reads its text without first finding a string of
    // its own elsewhere in memory: the passes it serves are bound by such misses.
    std::string m_texts;
    std::vector<std::size_t> m_ends;  // where each number's text ends in m_texts
    std::vector<Slot> m_slots;
    // One bit per tag value modulo its size, set for every tag held: small enough to stay in the
    // processor's cache while a pass streams rows through it, so most misses end without reading a
    // slot.
    std::vector<std::uint64_t> m_filter;
};
