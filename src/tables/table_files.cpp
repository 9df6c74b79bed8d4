#include "tables/table_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <simdjson.h>
#include <zlib.h>

#include "base/display_text.h"
#include "base/file_checks.h"
#include "base/log.h"
#include "base/text_encoding.h"
#include "base/warnings.h"
#include "model/fetch_status.h"
#include "os/utf8_path.h"

namespace {

// A z_stream that ends itself on every path once initialised.
class GzipInflater {
public:
    GzipInflater() {
        // 15 window bits plus 16: a gzip wrapper only.
        m_result = inflateInit2(&m_stream, 15 + 16);
    }
    ~GzipInflater() {
        if (m_result == Z_OK) inflateEnd(&m_stream);
    }
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    int initResult() const { return m_result; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream{};
    int m_result = Z_STREAM_ERROR;
};

constexpr std::size_t kInflateWindow = 32768;

constexpr const char* kTooLarge = "大きすぎるため読み込みません(上限 64 MB)";

// beatoraja's JSON writer escapes only backslash, quote, CR, LF and TAB, so a title holding any
// other control character arrives raw and would make the whole document invalid.
// Written without branches so that the compiler can do many bytes at once.
void replaceControlBytes(std::string& text) {
    for (char& byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        const bool replaced = (value < 0x20) & (value != '\t') & (value != '\n') & (value != '\r');
        byte = replaced ? ' ' : byte;
    }
}

Expected<std::string> decodeTableText(std::string_view fileBytes) {
    Expected<std::string> text = inflateGzip(fileBytes);
    if (text) replaceControlBytes(*text);
    return text;
}

// A decoded text that is not a JSON document.
Failure unparsableText() { return {fetchFailure(EBADMSG), "JSON parse error"}; }

// Parses without copying when the text's buffer has the padding the parser reads past the end.
// The parser owns the document `root` points into.
simdjson::error_code parseTableText(simdjson::dom::parser& parser, const std::string& text,
                                    simdjson::dom::element& root) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    const std::size_t start = std::string_view(text).starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
    const bool needsPaddedCopy = text.capacity() - text.size() < simdjson::SIMDJSON_PADDING;
    return parser.parse(text.data() + start, text.size() - start, needsPaddedCopy).get(root);
}

// Older simdjson releases leave the code's name out of its text; the warning always carries it.
std::string parserErrorText(simdjson::error_code error) {
    std::string text = simdjson::error_message(error);
    const char* codeName = error == simdjson::NO_SUCH_FIELD    ? "NO_SUCH_FIELD"
                           : error == simdjson::INCORRECT_TYPE ? "INCORRECT_TYPE"
                                                               : nullptr;
    if (codeName != nullptr && !text.starts_with(codeName)) text = std::string(codeName) + ": " + text;
    return text;
}

// The member charts' MD5s of one course element in play order, without separators.
std::string courseHashes(simdjson::dom::element course) {
    std::string hashes;
    simdjson::dom::array charts;
    if (course["hash"].get(charts) != simdjson::SUCCESS) return hashes;
    for (simdjson::dom::element chart : charts) {
        std::string_view md5;
        if (chart["md5"].get(md5) == simdjson::SUCCESS) hashes.append(md5);
    }
    return hashes;
}

void collectCourses(simdjson::dom::element root, std::vector<CourseEntry>& courses) {
    simdjson::dom::array list;
    if (root["course"].get(list) != simdjson::SUCCESS) return;
    for (simdjson::dom::element course : list) {
        std::string_view name;
        if (course["name"].get(name) != simdjson::SUCCESS) continue;
        std::string hashes = courseHashes(course);
        if (!hashes.empty()) courses.push_back({std::move(hashes), cutLongText(name)});
    }
}

void addFolderLevels(simdjson::dom::element folder, LevelMap& levels) {
    std::string_view label;
    simdjson::dom::array songs;
    if (folder["name"].get(label) != simdjson::SUCCESS || folder["songs"].get(songs) != simdjson::SUCCESS) {
        return;
    }
    const LevelId level = levels.labels.idOf(cutLongText(label));
    for (simdjson::dom::element song : songs) {
        std::string_view md5;
        if (song["md5"].get(md5) == simdjson::SUCCESS)
            levels.charts.insert_or_assign(std::string(cutLongKey(md5)), level);
    }
}

// A member's text; "" when it is missing or not a string.
std::string_view memberText(simdjson::dom::element element, const char* key) {
    std::string_view text;
    return element[key].get(text) == simdjson::SUCCESS ? text : std::string_view();
}

// A chart as a table names it: its hashes lower-cased, title and subtitle joined as the song
// data joins them. nullopt for an element with neither hash.
std::optional<ListedChart> listedChartOf(simdjson::dom::element song) {
    const std::string_view md5 = cutLongKey(memberText(song, "md5"));
    const std::string_view sha256 = cutLongKey(memberText(song, "sha256"));
    if (md5.empty() && sha256.empty()) return std::nullopt;
    ListedChart chart;
    chart.md5 = asciiLower(std::string(md5));
    chart.sha256 = asciiLower(std::string(sha256));
    chart.title = entryTitle({{}, {}, cutLongText(memberText(song, "title")), cutLongText(memberText(song, "subtitle")), -1});
    return chart;
}

// The charts of a folder's "songs" or a course's "hash" array; a chart repeated in it once.
std::vector<ListedChart> listedCharts(simdjson::dom::element list) {
    std::vector<ListedChart> charts;
    simdjson::dom::array songs;
    if (list.get(songs) != simdjson::SUCCESS) return charts;
    std::unordered_set<std::string> seen;
    for (simdjson::dom::element song : songs) {
        std::optional<ListedChart> chart = listedChartOf(song);
        if (chart && seen.insert(chart->md5 + '/' + chart->sha256).second) charts.push_back(std::move(*chart));
    }
    return charts;
}

void addListedLevels(simdjson::dom::element root, TableListing& listing) {
    simdjson::dom::array folders;
    if (root["folder"].get(folders) != simdjson::SUCCESS) return;
    for (simdjson::dom::element folder : folders) {
        std::string_view label;
        if (folder["name"].get(label) != simdjson::SUCCESS) continue;
        listing.levels.push_back({cutLongText(label), listedCharts(folder["songs"])});
    }
}

void addListedCourses(simdjson::dom::element root, TableListing& listing) {
    simdjson::dom::array courses;
    if (root["course"].get(courses) != simdjson::SUCCESS) return;
    for (simdjson::dom::element course : courses) {
        std::string_view name;
        if (course["name"].get(name) != simdjson::SUCCESS) continue;
        ListedCourse listed;
        listed.name = cutLongText(name);
        // A course keeps its members as listed: the same chart twice is played twice.
        simdjson::dom::array members;
        if (course["hash"].get(members) == simdjson::SUCCESS) {
            for (simdjson::dom::element member : members) {
                if (std::optional<ListedChart> chart = listedChartOf(member)) listed.charts.push_back(std::move(*chart));
            }
        }
        if (!listed.charts.empty()) listing.courses.push_back(std::move(listed));
    }
}

// Logs and warns about a table file whose JSON does not parse.
void warnTableUnparsable(const DifficultyTable& table, std::string_view note) {
    logLine(LogTag::Error, "JSON parse error in ", table.path);
    addWarning("難易度表の解析に失敗しました: " + table.name + "\n  " + table.path + std::string(note));
}

}  // namespace

Expected<std::string> inflateGzip(std::string_view compressed, std::size_t limit) {
    GzipInflater inflater;
    if (inflater.initResult() != Z_OK) {
        logLine(LogTag::ErrorTitleCase, "inflateInit failed: ", inflater.initResult());
        return Failure{fetchFailure(EIO), "inflateInit failed"};
    }
    z_stream& stream = inflater.stream();
    // Input beyond what zlib can take in one go is left out, which ends in the truncation error.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), UINT_MAX));

    std::string output;
    output.reserve(std::min(compressed.size() * 5, limit));
    std::array<char, kInflateWindow> window;
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(window.data());
        stream.avail_out = static_cast<uInt>(window.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result < 0) {
            logLine(LogTag::ErrorTitleCase, "Inflate failed: ", result);
            return Failure{fetchFailure(EIO), "inflate failed"};
        }
        const std::size_t produced = window.size() - stream.avail_out;
        if (output.size() + produced > limit) {
            logLine(LogTag::ErrorTitleCase, "Inflated table exceeds ", limit, " bytes");
            return Failure{fetchFailure(EFBIG), kTooLarge};
        }
        output.append(window.data(), produced);
        if (result == Z_STREAM_END) return output;
    }
}

WholeFile readTableFile(const std::filesystem::path& path) { return readWholeFile(path, kMaxTableBytes); }

Expected<std::string> readTableNameAndCourses(std::string_view fileBytes, std::vector<CourseEntry>& courses) {
    const Expected<std::string> text = decodeTableText(fileBytes);
    if (!text) return text.failure();
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parseTableText(parser, *text, root) != simdjson::SUCCESS) return unparsableText();
    collectCourses(root, courses);
    std::string_view name;
    if (const auto error = root["name"].get(name); error != simdjson::SUCCESS) {
        return Failure{fetchFailure(EBADMSG), parserErrorText(error)};
    }
    return cutLongText(name);
}

Expected<LevelMap> readLevelMap(std::string_view fileBytes) {
    const Expected<std::string> text = decodeTableText(fileBytes);
    if (!text) return text.failure();
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parseTableText(parser, *text, root) != simdjson::SUCCESS) return unparsableText();
    LevelMap levels;
    simdjson::dom::array folders;
    if (root["folder"].get(folders) != simdjson::SUCCESS) return levels;
    for (simdjson::dom::element folder : folders) addFolderLevels(folder, levels);
    return levels;
}

Expected<TableListing> readTableListing(std::string_view fileBytes) {
    const Expected<std::string> text = decodeTableText(fileBytes);
    if (!text) return text.failure();
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parseTableText(parser, *text, root) != simdjson::SUCCESS) return unparsableText();
    TableListing listing;
    addListedLevels(root, listing);
    addListedCourses(root, listing);
    return listing;
}

void warnTableFailure(const DifficultyTable& table, const std::string& reason, std::string_view note) {
    logLine(LogTag::Error, "Exception while processing ", table.path, ": ", reason);
    addWarning("難易度表の処理中にエラーが発生しました: " + table.name + "\n  " + table.path + "\n  " + reason +
               std::string(note));
}

void warnTableNotOpened(const DifficultyTable& table, std::string_view note) {
    logLine(LogTag::Warn, "Failed to open table file: ", table.path);
    if (pathExists(os::pathFromUtf8(table.path))) {
        addWarning("難易度表ファイルを開けませんでした: " + table.name + "\n  " + table.path + std::string(note));
    }
}

void warnTableNotDecoded(const DifficultyTable& table, const Failure& failure, std::string_view note) {
    if (failure.status == std::errc::bad_message) {
        warnTableUnparsable(table, note);
    } else {
        warnTableFailure(table, failure.detail, note);
    }
}
