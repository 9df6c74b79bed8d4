/*
 * Numbers distinct texts through a hash table with linear probing. A text is first turned into a
 * fixed-size key, whose hash picks the slot where the search begins; the search ends at the slot
 * holding that text or at a free one, which the new text then takes. The texts lie end to end in
 * one string, cut apart by their recorded ends, so numbers stay valid while the table grows.
 */
#include "base/text_index.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A power of two, and grow() only doubles it, so that `size - 1` works as a bit mask for slots.
constexpr std::size_t kFirstSlotCount = 64;
constexpr std::size_t kShortText = 2 * sizeof(std::uint64_t);
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;

}  // namespace

TextIndex::Key TextIndex::keyOf(std::string_view text) noexcept {
    Key key;
    if (text.size() > kShortText) {
        key.head = std::hash<std::string_view>()(text);
        key.shape = kLongText;
        return key;
    }
    char bytes[kShortText] = {};
    // An empty view may have no data at all, which memcpy must not be given.
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    std::memcpy(&key.head, bytes, sizeof key.head);
    std::memcpy(&key.tail, bytes + sizeof key.head, sizeof key.tail);
    // The length tells texts apart that the zero padding makes alike, such as "a" and "a" followed
    // by a NUL.
    key.shape = static_cast<std::uint32_t>(text.size());
    return key;
}

std::size_t TextIndex::positionOf(const Key& key) noexcept {
    std::uint64_t hash = (key.head ^ key.shape) * kMultiplier;
    hash = (hash ^ (hash >> 29) ^ key.tail) * kMultiplier;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

std::uint32_t TextIndex::indexOf(std::string_view text) {
    // At most half the slots are taken, so runs of taken slots stay short.
    if (2 * (size() + 1) > m_slots.size()) grow();
    const Key key = keyOf(text);
    const std::size_t mask = m_slots.size() - 1;
    // The search ends because grow() has left free slots for it to meet.
    for (std::size_t slot = positionOf(key) & mask;; slot = (slot + 1) & mask) {
        Slot& entry = m_slots[slot];
        if (entry.numberPlusOne == 0) {
            const auto index = static_cast<std::uint32_t>(size());
            m_texts.append(text);
            m_ends.push_back(static_cast<std::uint32_t>(m_texts.size()));
            entry = {key, index + 1u};
            return index;
        }
        if (entry.key != key) continue;
        const std::uint32_t index = entry.numberPlusOne - 1;
        // A short text's key is the text; a long one's hash only names it.
        if (key.shape != kLongText || (*this)[index] == text) return index;
    }
}

// `index` must be below size(). The view points into m_texts, so adding a new text may leave it
// dangling.
std::string_view TextIndex::operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_texts).substr(begin, m_ends[index] - begin);
}

// The first text makes 64 slots; the 33rd would need 66, so the table doubles to 128. Entries are
// placed again by their stored keys, without comparing, since they are already distinct.
void TextIndex::grow() {
    std::vector<Slot> old(std::max(kFirstSlotCount, 2 * m_slots.size()));
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& entry : old) {
        if (entry.numberPlusOne == 0) continue;
        std::size_t slot = positionOf(entry.key) & mask;
        while (m_slots[slot].numberPlusOne != 0) slot = (slot + 1) & mask;
        m_slots[slot] = entry;
    }
}
