#include "base/text_index.h"

#include <algorithm>
#include <functional>

namespace {

constexpr std::size_t kFirstSlotCount = 64;

std::uint64_t hashOf(std::string_view text) { return std::hash<std::string_view>()(text); }

}  // namespace

std::uint32_t TextIndex::indexOf(std::string_view text) {
    // At most half the slots are taken, so runs of taken slots stay short.
    if (2 * (size() + 1) > m_slots.size()) grow();
    const std::uint64_t hash = hashOf(text);
    const std::uint64_t tag = hash >> 32 << 32;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = m_slots[slot];
        if (entry == 0) {
            const auto index = static_cast<std::uint32_t>(size());
            m_texts.append(text);
            m_ends.push_back(static_cast<std::uint32_t>(m_texts.size()));
            m_slots[slot] = tag | (index + 1u);
            return index;
        }
        const auto index = static_cast<std::uint32_t>(entry - 1);
        if ((entry & ~std::uint64_t{0xffffffff}) == tag && (*this)[index] == text) return index;
    }
}

std::string_view TextIndex::operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_texts).substr(begin, m_ends[index] - begin);
}

void TextIndex::grow() {
    m_slots.assign(std::max(kFirstSlotCount, 2 * m_slots.size()), 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::uint32_t index = 0; index < size(); ++index) {
        const std::uint64_t hash = hashOf((*this)[index]);
        std::size_t slot = hash & mask;
        while (m_slots[slot] != 0) slot = (slot + 1) & mask;
        m_slots[slot] = (hash >> 32 << 32) | (index + 1u);
    }
}
