#include "base/digest_index.h"

#include <algorithm>
#include <cstring>

#include "base/text_encoding.h"

namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
// Setting this bit in every byte makes an ASCII capital its small letter; other bytes may meet
// bytes they differ from, which only costs a comparison.
constexpr std::uint64_t kFoldCase = 0x2020202020202020ULL;
// Bits of the filter per slot: with at most half the slots taken, about one miss in ten passes it.
constexpr std::size_t kFilterBitsPerSlot = 4;

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) noexcept {
    hash = (hash ^ (word | kFoldCase)) * kMultiplier;
    return hash ^ (hash >> 29);
}

// Equal for texts equal but for the case of their ASCII letters.
std::uint64_t fingerprintOf(std::string_view text) noexcept {
    std::uint64_t hash = text.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        hash = mix(hash, word);
    }
    if (at < text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, text.size() - at);
        hash = mix(hash, word);
    }
    return hash ^ (hash >> 32);
}

char lowered(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view text, std::string_view lowerCased) noexcept {
    if (text.size() != lowerCased.size()) return false;
    // Players write their hashes in small letters; only a text that differs is compared again.
    return text == lowerCased ||
           std::equal(text.begin(), text.end(), lowerCased.begin(), [](char a, char b) { return lowered(a) == b; });
}

}  // namespace

std::uint32_t DigestIndex::add(std::string_view digest) {
    if (const std::uint32_t id = find(digest); id != kMissing) return id;
    // At most half the slots in use keeps the runs of taken slots short.
    if ((size() + 1) * 2 > m_slots.size()) growSlots();
    const auto id = static_cast<std::uint32_t>(size());
    m_texts += asciiLower(std::string(digest));
    m_ends.push_back(m_texts.size());
    place(id, fingerprintOf(digest));
    return id;
}

std::uint32_t DigestIndex::find(std::string_view text) const noexcept {
    if (m_slots.empty()) return kMissing;
    const std::uint64_t fingerprint = fingerprintOf(text);
    const auto tag = static_cast<std::uint32_t>(fingerprint >> 32);
    if (!mayHold(tag)) return kMissing;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = fingerprint & mask; m_slots[slot].idPlusOne != 0; slot = (slot + 1) & mask) {
        const Slot& taken = m_slots[slot];
        if (taken.tag == tag && equalIgnoringCase(text, this->text(taken.idPlusOne - 1))) return taken.idPlusOne - 1;
    }
    return kMissing;
}

void DigestIndex::place(std::uint32_t id, std::uint64_t fingerprint) noexcept {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = fingerprint & mask;
    while (m_slots[slot].idPlusOne != 0) slot = (slot + 1) & mask;
    const auto tag = static_cast<std::uint32_t>(fingerprint >> 32);
    m_slots[slot] = {id + 1, tag};
    const std::size_t bit = tag & (m_filter.size() * 64 - 1);
    m_filter[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

bool DigestIndex::mayHold(std::uint32_t tag) const noexcept {
    const std::size_t bit = tag & (m_filter.size() * 64 - 1);
    return (m_filter[bit / 64] >> (bit % 64) & 1) != 0;
}

void DigestIndex::growSlots() {
    m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), Slot{});
    m_filter.assign(m_slots.size() * kFilterBitsPerSlot / 64, 0);
    for (std::uint32_t id = 0; id < size(); ++id) place(id, fingerprintOf(text(id)));
}
