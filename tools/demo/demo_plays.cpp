/*
 * Simulates a player's history day by day and returns it as play rows, score-log rows, best scores
 * and running totals. Charts and courses become one list of targets, charts first, and an index
 * into that list identifies a target throughout. Each play is derived from the target's best so
 * far, so days and the plays within them must run from oldest to newest. An improving play writes
 * a play row and a score-log row, a replay only a play row; the best scores are collected at the
 * end.
 */
#include "demo_plays.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "os/local_calendar.h"

namespace {

// The largest value, so the first real BP count wins every std::min against it.
constexpr std::int32_t kNoBp = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kFailed = 1;
constexpr std::int32_t kExHard = 7;
constexpr std::int32_t kFullCombo = 8;

// Something a player can play: one chart or one course.
struct Target {
    std::string hash;
    std::int32_t mode = 0;
    std::int32_t notes = 0;
    std::int32_t seconds = 0;
};

// The defaults mean "not played yet" and give way to the first play. record() keeps the two
// counters, improve() the other fields.
struct Best {
    std::int32_t clear = 0;
    std::int32_t score = 0;
    std::int32_t combo = 0;
    std::int32_t minbp = kNoBp;
    std::int32_t playcount = 0;
    std::int32_t clearcount = 0;
    std::int64_t date = 0;
};

struct Play {
    std::int32_t clear = 0;
    std::int32_t score = 0;
    std::int32_t combo = 0;
    std::int32_t bp = 0;
};

int between(DemoRandom& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Steps back in calendar days rather than in blocks of 86400 seconds, which would miss midnight
// across a clock change. The day of the month can drop to zero or below, such as the 3rd less 5
// giving -2, and the conversion has to carry that into the month before. Returns -1 when there is
// no conversion.
std::int64_t localMidnight(const std::tm& today, int daysBack) {
    std::tm day = today;
    day.tm_mday -= daysBack;
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    return os::timeOfLocalCalendar(day).value_or(-1);
}

// Judgements that give back an EX score (2 per PGREAT, 1 per GREAT) and a BP count, as far as
// the notes allow: about one GOOD in sixty hits, fewer when the score needs them.
DemoJudges judgesOf(std::int32_t notes, std::int32_t score, std::int32_t bp) {
    const std::int64_t hit = std::max(0, notes - bp);
    // With g GOODs, the other hits score between hit - g and 2 * (hit - g), and the bounds on g
    // keep the wanted score in that range. For 1000 notes, score 1500 and BP 40 there are 960
    // hits, and 960 / 60 = 16 lies within 0 to 210. For 100 hits and score 30 the lower bound of
    // 70 takes over.
    const std::int64_t gd = std::clamp<std::int64_t>(hit / 60, std::max<std::int64_t>(0, hit - score),
                                                     std::max<std::int64_t>(0, hit - (score + 1) / 2));
    const std::int64_t scored = hit - gd;
    // Every scored hit gives at least 1, so what the score has beyond that is the number of
    // PGREATs. Continuing with 944 scored hits: 1500 - 944 = 556 PGREAT and 388 GREAT, and 2 * 556
    // + 388 is 1500 again.
    const std::int64_t pg = std::clamp<std::int64_t>(score - scored, 0, scored);
    const std::int64_t gr = scored - pg;
    const std::int64_t bd = bp / 3;
    const std::int64_t pr = bp / 3;
    // Takes the remainder, so the three parts add up to bp: 40 splits into 13, 13 and 14.
    const std::int64_t ms = bp - bd - pr;
    DemoJudges judges;
    // The late half takes the odd one, so 5 becomes 2 early and 3 late and no judgement is lost.
    judges.epg = pg / 2, judges.lpg = pg - pg / 2;
    judges.egr = gr / 2, judges.lgr = gr - gr / 2;
    judges.egd = gd / 2, judges.lgd = gd - gd / 2;
    judges.ebd = bd / 2, judges.lbd = bd - bd / 2;
    judges.epr = pr / 2, judges.lpr = pr - pr / 2;
    judges.ems = ms / 2, judges.lms = ms - ms / 2;
    return judges;
}

// Collects every chart a table lists once, even if several tables list it, plus some unlisted
// ones. `special` receives positions in the returned list, not catalog positions. A catalog that
// isn't empty gives at least one target, even without tables.
std::vector<Target> chartTargets(const std::vector<DemoChart>& catalog, const std::vector<DemoTable>& tables,
                                 std::vector<std::size_t>& special) {
    std::unordered_set<std::size_t> listed;
    for (const DemoTable& table : tables) {
        for (const auto& folder : table.folders) listed.insert(folder.begin(), folder.end());
    }
    // A tenth of the plays go to charts no table lists.
    const std::size_t wanted =
        std::min(catalog.size(), listed.size() + std::max<std::size_t>(1, listed.size() / 10));
    // A chart already listed does not grow the set, so the loop moves on to the next position. It
    // ends because wanted is at most the catalog size.
    for (std::size_t chart = 0; listed.size() < wanted; ++chart) listed.insert(chart);
    std::vector<std::size_t> charts(listed.begin(), listed.end());
    // The set has no dependable order. Sorting makes target indexes follow the catalog, so the
    // same draws choose the same charts.
    std::sort(charts.begin(), charts.end());
    std::vector<Target> targets;
    for (const std::size_t chart : charts) {
        const DemoChart& data = catalog[chart];
        if (chart < 12 && (chart == 0 || catalog[chart - 1].title != data.title) && special.size() < 3) {
            // Picks the first chart of up to three early songs, recognised by a title that differs
            // from the chart before. Songs have at most five charts, so the third song starts at
            // position 10 at the latest, within the limit of 12.
            special.push_back(targets.size());
        }
        targets.push_back({data.sha256, 0, data.notes, data.lengthMs / 1000});
    }
    return targets;
}

// A course is identified by the sha256 of its charts joined in play order, so four charts give 256
// digits. Notes and seconds are sums over its charts, which lets the simulation treat it like one
// long chart.
std::vector<Target> courseTargets(const std::vector<DemoChart>& catalog,
                                  const std::vector<DemoTable>& tables) {
    std::vector<Target> targets;
    for (const DemoTable& table : tables) {
        for (const DemoCourse& course : table.courses) {
            Target target;
            target.mode = course.mode;
            for (const std::size_t chart : course.charts) {
                target.hash += catalog[chart].sha256;
                target.notes += catalog[chart].notes;
                target.seconds += catalog[chart].lengthMs / 1000;
            }
            targets.push_back(std::move(target));
        }
    }
    return targets;
}

// Rows per day: rest days, ordinary days and a busy last day.
std::vector<std::size_t> rowsPerDay(std::size_t rows, int days, DemoRandom& random) {
    const auto dayCount = static_cast<std::size_t>(std::max(days, 1));
    std::vector<double> weights(dayCount);
    std::uniform_real_distribution<double> weight(0.2, 2.0);
    // Three days in ten are rest days with weight 0.
    for (double& value : weights) value = between(random, 0, 9) < 3 ? 0.0 : weight(random);
    // The fixed weight also keeps the total above zero when every other day is a rest day, so the
    // division below is valid.
    weights[dayCount - 1] = 2.0;
    double total = 0;
    for (const double value : weights) total += value;
    std::vector<std::size_t> counts(dayCount);
    std::size_t assigned = 0;
    for (std::size_t day = 0; day + 1 < dayCount; ++day) {
        counts[day] = static_cast<std::size_t>(static_cast<double>(rows) * weights[day] / total);
        assigned += counts[day];
    }
    // The other shares are rounded down and the last day takes what is left, so the counts add up
    // to rows. For 100 rows and weights 0, 1 and 2 that gives 0, 33 and 67. The min() keeps the
    // unsigned subtraction from wrapping.
    counts[dayCount - 1] = rows - std::min(rows, assigned);
    return counts;
}

// For 1000 notes the score is 1100 to 1840, the BP 3 to 125 and the combo 20 to 500. The max()
// calls keep each upper bound above the lower one for very short targets. A first play is at most
// kExHard, never a full combo.
Play firstPlay(const Target& target, DemoRandom& random) {
    Play play;
    play.clear = between(random, kFailed, kExHard);
    play.score = static_cast<std::int32_t>(target.notes * 2 * between(random, 55, 92) / 100);
    play.bp = between(random, 3, std::max(4, target.notes / 8));
    play.combo = between(random, 20, std::max(21, target.notes / 2));
    return play;
}

// A play that betters the best in one respect (now and then only the combo). Lamps below FULL
// COMBO keep at least one BP; a full combo has none.
Play improvingPlay(const Target& target, const Best& best, DemoRandom& random) {
    Play play{best.clear, best.score, best.combo, best.minbp};
    // Cases fall through, so a bigger improvement brings the smaller ones with it. Of 20 outcomes,
    // one raises only the combo, one tries a full combo, four start at the lamp, four at the BP,
    // and ten raise only the score. From clear 4, BP 30 and score 1200, case 3 gives clear 5 or 6,
    // BP 15 to 29 and score 1201 to 1260.
    switch (between(random, 0, 19)) {
        case 0:
            play.combo = std::min(target.notes, best.combo + between(random, 1, 80));
            break;
        case 1:
            if (best.clear < kFullCombo) {
                play.clear = kFullCombo;
                play.bp = 0;
                play.combo = target.notes;
            }
            [[fallthrough]];
        case 2:
        case 3:
        case 4:
        case 5:
            // The step is capped at kExHard, so only case 1 leads to a full combo; the outer max()
            // keeps one already reached.
            play.clear = std::max(play.clear, std::min(kExHard, best.clear + between(random, 1, 2)));
            [[fallthrough]];
        case 6:
        case 7:
        case 8:
        case 9:
            // The floor of 1 applies to lamps below a full combo. A full combo arrives here with
            // BP 0, which the outer min() preserves.
            play.bp = std::min(play.bp, std::max(1, best.minbp - between(random, 1, 15)));
            [[fallthrough]];
        default:
            play.score = std::min(target.notes * 2, best.score + between(random, 1, 60));
            break;
    }
    return play;
}

// No play scores more than its hits allow, so its judgements give its EX score back.
Play withinItsHits(const Target& target, Play play) {
    // For 1000 notes and BP 40 the limit is 2 * 960 = 1920. This can push an improving play below
    // the best score, which improve() allows for.
    play.score = std::min(play.score, 2 * std::max(0, target.notes - play.bp));
    return play;
}

// Draws each value level with the best or worse, so a replay has nothing to add to it. The target
// must have been played: adding to the kNoBp of an unplayed one would overflow. The BP is capped
// at the note count so the judgements still fit.
Play plainPlay(const Target& target, const Best& best, DemoRandom& random) {
    Play play;
    play.clear = between(random, kFailed, std::max(kFailed, std::min(kExHard, best.clear)));
    play.score = std::max(0, best.score - between(random, 0, 120));
    play.bp = std::min(target.notes, best.minbp + between(random, 0, 30));
    play.combo = between(random, 0, std::max(0, best.combo));
    return play;
}

// Holds the best of each target and the history while days are played. Call playDay() once per day
// in time order, then finish() once, since it moves the history out. The generator is held by
// reference and must outlive the object.
class Simulation {
public:
    Simulation(std::vector<Target> targets, std::size_t courseStart, std::vector<std::size_t> special,
               DemoRandom& random)
        : m_targets(std::move(targets)),
          m_courseStart(courseStart),
          m_special(std::move(special)),
          m_random(random) {}

    // midnight is a point in time, windowEnd a number of seconds after it. A day without
    // improvements is a rest day and leaves no play and no player row.
    void playDay(std::int64_t midnight, std::int64_t windowEnd, std::size_t improvements, bool lastDay) {
        if (improvements == 0) return;
        std::vector<bool> improving(improvements, true);
        // Adds half as many replays: 10 improvements make 15 plays, and a single one stays alone.
        improving.resize(improvements + improvements / 2, false);
        std::shuffle(improving.begin(), improving.end(), m_random);
        // Plays fall in the last five hours of the window: 19:00 to 24:00 on an ordinary past day,
        // but only 0:00 to 3:00 when the window ends at 3:00.
        const std::int64_t windowStart = std::max<std::int64_t>(0, windowEnd - 5 * 3600);
        std::vector<std::int64_t> times;
        std::uniform_int_distribution<std::int64_t> second(windowStart, std::max(windowStart, windowEnd - 1));
        for (std::size_t play = 0; play < improving.size(); ++play)
            times.push_back(midnight + second(m_random));
        // Times are drawn independently and must be sorted, because each play builds on the bests
        // left by the one before.
        std::sort(times.begin(), times.end());
        std::size_t specialLeft = lastDay ? m_special.size() : 0;
        for (std::size_t play = 0; play < improving.size(); ++play) {
            if (improving[play] && specialLeft > 0) {
                // Counts down while the index goes up: with three special targets, specialLeft 3,
                // 2 and 1 give indexes 0, 1 and 2. They go to the day's first improving plays, as
                // far as there are enough of them.
                improve(m_special[m_special.size() - specialLeft--], times[play]);
            } else if (improving[play] || m_played.empty()) {
                // Also reached by a replay slot while nothing has been played yet, since a replay
                // needs an earlier play. That slot then writes a score-log row as well.
                improve(pickTarget(), times[play]);
            } else {
                replay(m_played[std::uniform_int_distribution<std::size_t>(0, m_played.size() - 1)(m_random)],
                       times[play]);
            }
        }
        // A copy of the totals since the first simulated day, not of this day alone; m_totals goes
        // on counting.
        DemoPlayerRow row = m_totals;
        row.date = midnight;
        m_history.player.push_back(row);
    }

    DemoHistory finish(std::int64_t firstDay) {
        // Walks m_played rather than the map, so scores come out in order of first play instead of
        // hash order.
        for (const std::size_t target : m_played) {
            const Target& data = m_targets[target];
            const Best& best = m_best.at(target);
            DemoBestScore score;
            score.sha256 = data.hash;
            score.mode = data.mode;
            score.clear = best.clear;
            // Best score and lowest BP may come from different plays. They still fit together,
            // because the score was within the hits of its own play and a lower BP only allows
            // more.
            score.judges = judgesOf(data.notes, best.score, best.minbp);
            score.notes = data.notes;
            score.combo = best.combo;
            score.minbp = best.minbp;
            score.playcount = best.playcount;
            score.clearcount = best.clearcount;
            score.date = best.date;
            m_history.scores.push_back(std::move(score));
        }
        m_history.firstDay = firstDay;
        return std::move(m_history);
    }

private:
    // Needs at least one target. One pick in 25 is a course if there are any; of the others, three
    // in ten return to a recent target once something has been played.
    std::size_t pickTarget() {
        // Courses now and then, recent charts again for a while, otherwise anything.
        if (m_courseStart < m_targets.size() && between(m_random, 0, 24) == 0) {
            return std::uniform_int_distribution<std::size_t>(m_courseStart, m_targets.size() - 1)(m_random);
        }
        if (!m_played.empty() && between(m_random, 0, 9) < 3) {
            const std::size_t recent = std::min<std::size_t>(m_played.size(), 40);
            // Recent means among the last 40 targets played for the first time: with 100 played,
            // positions 60 to 99.
            return m_played[m_played.size() - 1 -
                            std::uniform_int_distribution<std::size_t>(0, recent - 1)(m_random)];
        }
        return std::uniform_int_distribution<std::size_t>(
            0, std::max<std::size_t>(1, m_courseStart) - 1)(m_random);
    }

    void improve(std::size_t target, std::int64_t date) {
        const Target& data = m_targets[target];
        // Adds a blank Best on the first play only and tells through `first` whether it did.
        auto [found, first] = m_best.try_emplace(target);
        Best& best = found->second;
        if (first) m_played.push_back(target);
        const Play play =
            withinItsHits(data, first ? firstPlay(data, m_random) : improvingPlay(data, best, m_random));
        // Must come before the best changes below, and after try_emplace, because record() looks
        // the entry up with at().
        record(target, play, date, first);
        DemoScoreLogRow row;
        row.sha256 = data.hash;
        row.mode = data.mode;
        // On a first play these are the blank values, so the old BP is logged as kNoBp.
        row.oldClear = best.clear;
        row.oldScore = best.score;
        row.oldCombo = best.combo;
        row.oldMinbp = best.minbp;
        // Merges field by field, since a play may better one value and fall short in another. The
        // log row then holds the new best, not the values of the play itself.
        best.clear = std::max(best.clear, play.clear);
        best.score = std::max(best.score, play.score);
        best.combo = std::max(best.combo, play.combo);
        best.minbp = std::min(best.minbp, play.bp);
        best.date = date;
        row.clear = best.clear;
        row.score = best.score;
        row.combo = best.combo;
        row.minbp = best.minbp;
        row.date = date;
        m_history.scoreLog.push_back(std::move(row));
    }

    // Needs a target from m_played, as at() throws for one without a best. The best keeps its
    // values and date; only its counters grow.
    void replay(std::size_t target, std::int64_t date) {
        record(target,
               withinItsHits(m_targets[target], plainPlay(m_targets[target], m_best.at(target), m_random)),
               date, false);
    }

    // Called before the play updates the best, so the row keeps the best before it.
    void record(std::size_t target, const Play& play, std::int64_t date, bool first) {
        const Target& data = m_targets[target];
        Best& best = m_best.at(target);
        // Raised before the row is built, so the row's counts include this play.
        ++best.playcount;
        if (play.clear > kFailed) ++best.clearcount;
        DemoPlayRow row{.sha256 = data.hash,
                        .mode = data.mode,
                        .notes = data.notes,
                        .seconds = data.seconds,
                        .clear = play.clear,
                        .exscore = play.score,
                        .bp = play.bp,
                        .combo = play.combo,
                        .judges = judgesOf(data.notes, play.score, play.bp),
                        .playcount = best.playcount,
                        .clearcount = best.clearcount,
                        .firstPlay = first,
                        .date = date};
        // A first play leaves the old values at the row's defaults instead of copying the blank
        // best.
        if (!first) {
            row.oldClear = best.clear;
            row.oldScore = best.score;
            row.oldBp = best.minbp;
            row.oldCombo = best.combo;
        }
        // Has to read the row before it is moved into the history.
        m_totals.count(row);
        m_history.plays.push_back(std::move(row));
    }

    std::vector<Target> m_targets;
    // Targets from this index on are courses; it equals the number of targets when there are none.
    std::size_t m_courseStart;
    std::vector<std::size_t> m_special;
    DemoRandom& m_random;
    std::unordered_map<std::size_t, Best> m_best;
    // Each played target once, in order of first play; m_best has an entry for each of them.
    std::vector<std::size_t> m_played;
    DemoPlayerRow m_totals;
    DemoHistory m_history;
};

}  // namespace

void DemoJudges::add(const DemoJudges& other) {
    epg += other.epg, lpg += other.lpg, egr += other.egr, lgr += other.lgr, egd += other.egd,
        lgd += other.lgd;
    ebd += other.ebd, lbd += other.lbd, epr += other.epr, lpr += other.lpr, ems += other.ems,
        lms += other.lms;
}

// A failed play still adds to the play count, judgements and play time, but not to the clears.
// maxcombo is the highest single combo, not a sum.
void DemoPlayerRow::count(const DemoPlayRow& play) {
    ++playcount;
    if (play.clear > kFailed) ++clear;
    judges.add(play.judges);
    playtime += play.seconds;
    maxcombo = std::max<std::int64_t>(maxcombo, play.combo);
}

// Plays `days` days ending on the day of `now`, with about scoreLogRows improving plays spread
// over them. With no days the history holds no plays.
DemoHistory simulatePlays(const std::vector<DemoChart>& catalog, const std::vector<DemoTable>& tables,
                          std::size_t scoreLogRows, int days, std::int64_t now, DemoRandom& random) {
    std::vector<std::size_t> special;
    std::vector<Target> targets = chartTargets(catalog, tables, special);
    // Taken before the courses are appended, so it marks where they begin.
    const std::size_t courseStart = targets.size();
    for (Target& course : courseTargets(catalog, tables)) targets.push_back(std::move(course));
    // Adds the first course to the special targets, so the last day attempts a course if it has
    // enough improving plays.
    if (courseStart < targets.size()) special.push_back(courseStart);

    const std::tm today = os::localCalendar(now).value_or(std::tm{});
    const std::vector<std::size_t> counts = rowsPerDay(scoreLogRows, days, random);
    Simulation simulation(std::move(targets), courseStart, std::move(special), random);
    for (int day = 0; day < days; ++day) {
        // Counts back from today: with three days, day 0 is two days back and day 2 is today.
        const std::int64_t midnight = localMidnight(today, days - 1 - day);
        const bool lastDay = day + 1 == days;
        // Evenings on past days; the hours before now on the last one.
        const std::int64_t windowEnd = lastDay ? std::max<std::int64_t>(60, now - midnight) : 24 * 3600;
        simulation.playDay(midnight, windowEnd, counts[static_cast<std::size_t>(day)], lastDay);
    }
    return simulation.finish(localMidnight(today, days - 1));
}
