/*
 * Turns the in-memory demo catalog, tables and history into the files of a simulated beatoraja
 * installation, plus the settings and caches of the program that reads them. The database writers
 * open a DemoDatabase with a schema, push rows through an Inserter and commit after the last row.
 * JSON is built as one string by JsonWriter and goes to disk through writeBytes, which throws on
 * failure. Values the catalog lacks, such as file names and extra hashes, are drawn from the
 * caller's DemoRandom, so the order of the calls and draws decides which file gets which value.
 */
#include "demo_writers.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "backends/registry.h"
#include "base/atomic_file.h"
#include "demo_database.h"
#include "gzip/gzip_bytes.h"
#include "os/utf8_path.h"
#include "sources/beatoraja/beatoraja_schema.h"
#include "tables/course_cache.h"

namespace {

// The result keeps its trailing slash: "D:/BMS/a/b.bms" gives "D:/BMS/a/". Without a slash, rfind
// returns npos, npos + 1 wraps to 0 and the result is empty.
std::string folderOf(const std::string& chartPath) {
    return chartPath.substr(0, chartPath.rfind('/') + 1);
}

// Called once for a chart's own path and once for each copy. The copies share md5, sha256 and the
// titles, while the path, the random file names, the parent and the chart hash differ from row to
// row.
void insertChart(Inserter& songs, const DemoChart& chart, const std::string& path, std::int64_t added,
                 DemoRandom& random) {
    const std::string folder = folderOf(path);
    // Each draw has its own statement, which fixes the order in which the generator is used.
    // Moving or adding a draw shifts the values of the later ones.
    const std::string stagefile = folder + "stagefile_" + randomHex(random, 4) + ".png";
    const std::string banner = folder + "banner.png";
    const std::string backbmp = folder + "back.bmp";
    const std::string preview = folder + "preview_" + randomHex(random, 4) + ".ogg";
    const std::string parent = randomHex(random, 8);
    const std::string chartHash = randomHex(random, 64);
    // The insert names no columns, so these values must stay in the order of the song table's
    // columns, one for each placeholder.
    songs.row({chart.md5,
               chart.sha256,
               chart.title,
               chart.subtitle,
               chart.genre,
               chart.artist,
               "",
               "",
               path,
               chart.folder,
               stagefile,
               banner,
               backbmp,
               preview,
               parent,
               std::int64_t{chart.level},
               std::int64_t{chart.difficulty},
               std::int64_t{chart.bpm},
               std::int64_t{chart.bpm},
               std::int64_t{chart.lengthMs},
               std::int64_t{7},
               std::int64_t{100},
               std::int64_t{0},
               std::int64_t{1},
               added,
               std::int64_t{0},
               added,
               std::int64_t{chart.notes},
               chartHash});
}

// Works byte by byte, which is fine for UTF-8: no byte of a multi-byte character equals one of the
// escaped ASCII characters.
std::string jsonString(std::string_view text) {
    // libGDX's writer escapes only these; other control bytes go out raw.
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '\\':
                quoted += "\\\\";
                break;
            case '"':
                quoted += "\\\"";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

// Pretty-printed like beatoraja's table cache: tabs, every object and array over several lines,
// root members not indented, empty members left out.
class JsonWriter {
public:
    std::string& text() { return m_text; }

    // Pass no name for the root and for array elements. The bracket counts as a member of the
    // enclosing level, so member() runs before the new level is pushed.
    void open(char bracket, const char* name = nullptr) {
        member(name);
        m_text += bracket;
        m_text += '\n';
        m_first.push_back(true);
        ++m_depth;
    }
    // Needs a matching open(), because pop_back on an empty vector is undefined; the kind of
    // bracket is not checked. The depth drops before indent() so that the bracket lines up with
    // the line that opened it. A container without members ends up with a blank line between its
    // brackets.
    void close(char bracket) {
        m_text += '\n';
        --m_depth;
        m_first.pop_back();
        indent();
        m_text += bracket;
    }
    void field(const char* name, std::string_view value) {
        // Returning before member() matters: a skipped value must not leave a comma or use up the
        // level's first-member flag. This also drops empty strings from arrays.
        if (value.empty()) return;
        member(name);
        m_text += jsonString(value);
    }
    void number(const char* name, double value) {
        member(name);
        // to_string gives six decimals, so 7.5 becomes "7.500000" and is cut to "7.5". 55 becomes
        // "55.000000", then "55." and finally "55". The decimal point stops the cut, so the last
        // zero of 240 survives.
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        m_text += text;
    }

private:
    // Members leave their line open, since only the next one knows that a comma is needed. The
    // first member of a level clears its flag, and each later one first ends the previous line
    // with ",\n". The root has no enclosing level, so it gets neither.
    void member(const char* name) {
        if (!m_first.empty()) {
            if (!m_first.back()) m_text += ",\n";
            m_first.back() = false;
        }
        indent();
        if (name != nullptr) m_text += jsonString(name) + ": ";
    }
    // One tab less than the depth, which leaves the root's members at the margin. The clamp covers
    // the root's own brackets, written at depth 0, where the count would be -1.
    void indent() { m_text.append(static_cast<std::size_t>(std::max(0, m_depth - 1)), '\t'); }

    std::string m_text;
    // One flag per open bracket, true until that level gets its first member. Its size equals
    // m_depth, so both must change together in open() and close().
    std::vector<bool> m_first;
    int m_depth = 0;
};

// A chart without a subtitle simply gets no "subtitle" member, because field() skips empty values.
void writeSong(JsonWriter& json, const DemoChart& chart) {
    json.open('{');
    json.field("title", chart.title);
    json.field("subtitle", chart.subtitle);
    json.field("artist", chart.artist);
    json.field("md5", chart.md5);
    json.field("sha256", chart.sha256);
    json.close('}');
}

// course.charts holds indexes into the catalog, so the same catalog the tables were built from
// must be passed; the lookup is unchecked.
void writeCourse(JsonWriter& json, const DemoCourse& course, const std::vector<DemoChart>& catalog) {
    json.open('{');
    json.field("name", course.name);
    json.open('[', "hash");
    for (std::size_t member = 0; member < course.charts.size(); ++member) {
        json.open('{');
        // Members are numbered from 1 in playing order and carry only their md5, not the chart's
        // real title or sha256.
        json.field("title", "course " + std::to_string(member + 1));
        json.field("md5", catalog[course.charts[member]].md5);
        json.close('}');
    }
    json.close(']');
    json.open('[', "constraint");
    for (const std::string& constraint : course.constraints) json.field(nullptr, constraint);
    json.close(']');
    json.open('[', "trophy");
    json.open('{');
    json.field("name", "bronzemedal");
    json.number("missrate", 7.5);
    json.number("scorerate", 55);
    json.close('}');
    json.close(']');
    json.close('}');
}

// levels and folders are parallel: folders[i] lists the catalog indexes for levels[i], so it needs
// at least as many entries.
std::string tableJson(const DemoTable& table, const std::vector<DemoChart>& catalog) {
    JsonWriter json;
    json.open('{');
    json.field("url", table.url);
    json.field("name", table.name);
    json.field("tag", table.tag);
    json.open('[', "folder");
    for (std::size_t level = 0; level < table.levels.size(); ++level) {
        // A level without charts gets no folder. The "folder" array itself is still written when
        // all levels are empty, unlike "course" below, which is left out.
        if (table.folders[level].empty()) continue;
        json.open('{');
        json.field("name", table.tag + table.levels[level]);
        json.open('[', "songs");
        for (const std::size_t chart : table.folders[level]) writeSong(json, catalog[chart]);
        json.close(']');
        json.close('}');
    }
    json.close(']');
    if (!table.courses.empty()) {
        json.open('[', "course");
        for (const DemoCourse& course : table.courses) writeCourse(json, course, catalog);
        json.close(']');
    }
    json.close('}');
    return json.text() + "\n";
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    // Any result but Committed becomes an exception, so a caller that gets past this line has its
    // file in place.
    if (writeFileAtomically(file, bytes) != AtomicFile::Result::Committed) {
        throw std::runtime_error("cannot write " + os::utf8FromPath(file));
    }
}

// One row of beatoraja's score columns, which its score table and its play log share.
void insertScoreRow(Inserter& rows, const DemoBestScore& score) {
    const DemoJudges& j = score.judges;
    // Positional like the song insert: the order must fit both the score and the scoredatalog
    // table. No score total is passed, only the judgement counts it can be worked out from.
    rows.row({score.sha256,
              std::int64_t{score.mode},
              std::int64_t{score.clear},
              j.epg,
              j.lpg,
              j.egr,
              j.lgr,
              j.egd,
              j.lgd,
              j.ebd,
              j.lbd,
              j.epr,
              j.lpr,
              j.ems,
              j.lms,
              std::int64_t{score.notes},
              std::int64_t{score.combo},
              std::int64_t{score.minbp},
              std::int64_t{2147483647},
              std::int64_t{score.playcount},
              std::int64_t{score.clearcount},
              "",
              "",
              std::int64_t{0},
              std::int64_t{0},
              std::int64_t{0},
              score.date,
              std::int64_t{0},
              ""});
}

}  // namespace

// The song and table paths come from the layout, so they must name the places where the other
// writers put those files. An empty path would leave its member out.
void writeSystemConfig(const std::filesystem::path& file, const InstallationLayout& layout,
                       const std::vector<DemoTable>& tables) {
    JsonWriter json;
    json.open('{');
    json.field("playerpath", "player");
    json.field("songpath", layout.songPath);
    json.field("songinfopath", "songinfo.db");
    json.field("tablepath", layout.tablePath);
    json.open('[', "bmsroot");
    json.field(nullptr, "D:/BMS");
    json.close(']');
    json.open('[', "tableURL");
    for (const DemoTable& table : tables) json.field(nullptr, table.url);
    json.close(']');
    json.number("maxFramePerSecond", 240);
    json.close('}');
    writeBytes(file, json.text() + "\n");
}

void writeSongData(const std::filesystem::path& file, const std::vector<DemoChart>& catalog,
                   bool withSha256Index, DemoRandom& random) {
    // Declared before the inserters so that it is destroyed after them; they work on its
    // connection.
    DemoDatabase db(file, kSongdataSchema);
    Inserter songs(db.get(),
                   "INSERT INTO song VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Charts in the same folder yield the same folder path. OR IGNORE skips a row that would break
    // a uniqueness constraint instead of failing, so the first chart's title stays.
    Inserter folders(db.get(), "INSERT OR IGNORE INTO folder VALUES (?,?,?,?,?,?,?,?,?,?)");
    const std::int64_t added = 1'600'000'000;
    for (const DemoChart& chart : catalog) {
        insertChart(songs, chart, chart.path, added, random);
        // Copies come on top of the original: a chart with copies = 2 gets three song rows. Only
        // the original's folder is added to the folder table.
        for (std::int32_t copy = 1; copy <= chart.copies; ++copy) {
            // substr(6) cuts off the six characters of "D:/BMS", so "D:/BMS/x/a.bms" becomes
            // "E:/BMS copy 1/x/a.bms". Catalog paths must start with that root, and one shorter
            // than six characters throws std::out_of_range.
            insertChart(songs, chart, "E:/BMS copy " + std::to_string(copy) + chart.path.substr(6), added,
                        random);
        }
        folders.row({chart.title, "", "", folderOf(chart.path), "", chart.folder, std::int64_t{1}, added,
                     added, std::int64_t{0}});
    }
    db.commit();
    // Built after the rows are in, so SQLite makes the index once over the full table instead of
    // updating it with each insert.
    if (withSha256Index) db.execute(kSongSha256Index, "index");
}

void writeScoreLog(const std::filesystem::path& file, const DemoHistory& history) {
    DemoDatabase db(file, kScoreLogSchema);
    // The only insert here that names its columns, so its values follow this list and not the
    // table's own column order.
    Inserter rows(
        db.get(),
        "INSERT INTO scorelog (sha256, mode, clear, oldclear, score, oldscore, combo, oldcombo, minbp, "
        "oldminbp, date) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    for (const DemoScoreLogRow& row : history.scoreLog) {
        rows.row({row.sha256, std::int64_t{row.mode}, std::int64_t{row.clear}, std::int64_t{row.oldClear},
                  std::int64_t{row.score}, std::int64_t{row.oldScore}, std::int64_t{row.combo},
                  std::int64_t{row.oldCombo}, std::int64_t{row.minbp}, std::int64_t{row.oldMinbp}, row.date});
    }
    db.commit();
}

void writeScoreDatabase(const std::filesystem::path& file, const DemoHistory& history) {
    DemoDatabase db(file, kScoreSchema);
    Inserter info(db.get(), "INSERT INTO info VALUES (?,?,?)");
    info.row({"player1", "デモプレイヤー", ""});
    Inserter player(db.get(), "INSERT INTO player VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // beatoraja starts the table with an all-zero row dated 0.
    player.row({std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0},
                std::int64_t{0}, std::int64_t{0}});
    // The totals are cumulative, so a day's plays are the difference to the row before: 10
    // followed by 25 means 15 plays. The zero row above gives the first day something to be
    // subtracted from.
    for (const DemoPlayerRow& row : history.player) {
        const DemoJudges& j = row.judges;
        player.row({row.date, row.playcount, row.clear, j.epg, j.lpg, j.egr, j.lgr, j.egd, j.lgd, j.ebd,
                    j.lbd, j.epr, j.lpr, j.ems, j.lms, row.playtime, row.maxcombo});
    }
    Inserter scores(db.get(),
                    "INSERT INTO score VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const DemoBestScore& score : history.scores) insertScoreRow(scores, score);
    db.commit();
}

void writeScoreDataLog(const std::filesystem::path& file, const DemoHistory& history) {
    DemoDatabase db(file, kScoreDataLogSchema);
    Inserter rows(
        db.get(),
        "INSERT INTO scoredatalog VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const DemoPlayRow& play : history.plays) {
        // A play is passed off as a best score to reuse the column layout: its own bp fills minbp,
        // and the counts are those reached with this play. The designated initializers must keep
        // the order in which DemoBestScore declares its fields.
        insertScoreRow(rows, {.sha256 = play.sha256,
                              .mode = play.mode,
                              .clear = play.clear,
                              .judges = play.judges,
                              .notes = play.notes,
                              .combo = play.combo,
                              .minbp = play.bp,
                              .playcount = play.playcount,
                              .clearcount = play.clearcount,
                              .date = play.date});
    }
    db.commit();
}

void writeResults(const std::filesystem::path& file, const DemoHistory& history) {
    DemoDatabase db(file, kResultsSchema);
    Inserter rows(db.get(), "INSERT INTO bms_results VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    for (const DemoPlayRow& row : history.plays) {
        const DemoJudges& j = row.judges;
        // Stores the exscore directly, and of the judgement counts only ebd to lms; the six better
        // ones are not kept here.
        rows.row({row.sha256, std::int64_t{row.clear}, std::int64_t{row.exscore}, j.ebd, j.lbd, j.epr, j.lpr,
                  j.ems, j.lms, std::int64_t{row.mode}, row.date});
    }
    db.commit();
}

std::vector<DifficultyTable> writeTableFiles(const std::filesystem::path& folder,
                                             const std::vector<DemoTable>& tables,
                                             const std::vector<DemoChart>& catalog, DemoRandom& random) {
    std::filesystem::create_directories(folder);
    std::vector<DifficultyTable> written;
    for (const DemoTable& table : tables) {
        // beatoraja names the file after the SHA-256 of the table's URL.
        const std::filesystem::path file = folder / (randomHex(random, 64) + ".bmt");
        writeBytes(file, gzipBytes(tableJson(table, catalog)));
        written.push_back({table.name, os::utf8FromPath(file)});
    }
    return written;
}

void writeDemoCourseCache(const std::vector<DemoTable>& tables, const std::vector<DemoChart>& catalog) {
    std::vector<CourseEntry> courses;
    std::unordered_set<std::string> seen;
    for (const DemoTable& table : tables) {
        for (const DemoCourse& course : table.courses) {
            std::string hashes;
            // The key joins the members' MD5s in playing order, so the same charts in another
            // order make a different course.
            for (const std::size_t chart : course.charts) hashes += catalog[chart].md5;
            // insert().second is true only for a key not seen before. A course that appears in
            // several tables is cached once, under the name it has in the first.
            if (seen.insert(hashes).second) courses.push_back({hashes, course.name});
        }
    }
    writeCourseCache(courses);
}

void writeSettingsFile(const DemoSettings& demo, Backend backend) {
    // Starts from the defaults, so whatever is not set below keeps its default value.
    Settings record = defaultSettings();
    record.playerFolder = os::utf8FromPath(demo.playerFolder);
    record.tables = demo.tables;
    record.referenceMode = demo.referenceMode;
    record.openOutput = demo.openOutput;
    record.startDate = demo.rangeStart;
    record.endDate = demo.rangeEnd;
    record.report.rankAa = true;
    record.report.showBestScore = true;
    record.report.showMinBp = true;
    // The name the program itself starts each player's setup with, so the pages do not overwrite each other.
    const SettingsPlayer player = settingsPlayer(backend);
    record.outputName = player.defaultOutputName;
    writeBytes(dataFilePath({player.dataFolder, "settings.cfg"}), serializeSettings(record).value());
}

void writeCommonConfig(Backend backend) {
    // The two arguments select another overload, so this is no recursion. Its false result is
    // turned into an exception, as in writeBytes.
    if (!writeCommonConfig(backendEntry(backend).configName, -1)) throw std::runtime_error("cannot write common.cfg");
}
