/*
 * Keeps one entry per chart hash; an entry without rows still counts as looked up.
 */
#include "sources/known_charts.h"

#include <utility>

const KnownChart* KnownCharts::find(std::string_view sha256) const {
    const auto found = m_charts.find(sha256);
    return found != m_charts.end() ? &found->second : nullptr;
}

KnownChart& KnownCharts::add(std::string_view sha256) {
    // A hash already present gives back its existing entry unchanged.
    return m_charts.try_emplace(std::string(sha256)).first->second;
}

void KnownCharts::merge(KnownCharts&& others) {
    m_charts.merge(others.m_charts);
}
