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

    std::size_t size() const noexcept { return m_digests.size(); }
    bool empty() const noexcept { return m_digests.empty(); }
    // The lower-cased text of number `id`.
    const std::string& text(std::uint32_t id) const { return m_digests[id]; }

private:
    // A number plus one (0: free) and the upper half of its text's fingerprint, so that most
    // misses end without reading a text.
    struct Slot {
        std::uint32_t idPlusOne = 0;
        std::uint32_t tag = 0;
    };

    void growSlots();
    void place(std::uint32_t id, std::uint64_t fingerprint) noexcept;

    std::vector<std::string> m_digests;
    std::vector<Slot> m_slots;
};
