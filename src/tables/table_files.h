#pragma once

#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "base/whole_file.h"
#include "model/clear_status.h"
#include "os/utf8_path.h"
#include "tables/course_cache.h"
#include "tables/difficulty_table.h"
#include "tables/level_matching.h"

// The largest table file, and the largest decoded table text, that is read: far above real
// tables (the biggest public ones inflate to a few megabytes), low enough that a gzip bomb
// cannot exhaust memory.
inline constexpr std::size_t kMaxTableBytes = std::size_t{64} << 20;

// The first gzip member of `compressed`, decompressed; bytes after it are ignored. Fails with EIO
// "inflateInit failed" or "inflate failed" (data that is not gzip, truncated or empty), after
// logging zlib's code, and with EFBIG when the output would grow beyond `limit` bytes.
Expected<std::string> inflateGzip(std::string_view compressed, std::size_t limit = kMaxTableBytes);

// Reads a table file as readWholeFile does, up to kMaxTableBytes.
WholeFile readTableFile(const std::filesystem::path& path);

// Reads a beatoraja ".bmt" table file for the table search: appends the courses it defines to
// `courses` and returns its name (UTF-8). Fails as inflateGzip does when the file cannot be
// decoded, and with EBADMSG when its text is not JSON ("JSON parse error") or has no string
// "name", the latter with the parser's text and after its courses were appended.
Expected<std::string> readTableNameAndCourses(std::string_view fileBytes, std::vector<CourseEntry>& courses);

// The chart MD5 -> level label map of a ".bmt" file's level folders; a chart listed in several
// folders gets the last one. Fails as inflateGzip does when the file cannot be decoded, and with
// EBADMSG "JSON parse error" when its text is not JSON.
Expected<LevelMap> readLevelMap(std::string_view fileBytes);

// The levels in the file's order, each with its charts (title and subtitle joined, hashes
// lower-cased, a chart repeated within a level once), and the courses with their members. Fails
// as readLevelMap does.
Expected<TableListing> readTableListing(std::string_view fileBytes);

// Warns that `table` could not be read: the table's name and path, `reason`, and `note`, which
// says what becomes of the table.
void warnTableFailure(const DifficultyTable& table, const std::string& reason, std::string_view note);

// Logs a table file that could not be opened, and warns when it exists all the same.
void warnTableNotOpened(const DifficultyTable& table, std::string_view note);
// Logs and warns about a table file that could not be decoded: as warnTableFailure does with the
// failure's detail, or, for a text that is not JSON, as one whose JSON does not parse.
void warnTableNotDecoded(const DifficultyTable& table, const Failure& failure, std::string_view note);

// Reads `table`'s ".bmt" file and decodes it with `decode`. nullopt when the file is missing,
// cannot be opened, is refused or does not decode, with a warning (ending in `note`) unless the
// file is simply not there.
template <typename Decoded>
std::optional<Decoded> readDecodedTable(const DifficultyTable& table,
                                        const std::function<Expected<Decoded>(std::string_view)>& decode,
                                        std::string_view note) {
    try {
        const std::filesystem::path path = os::pathFromUtf8(table.path);
        const WholeFile file = readTableFile(path);
        if (file.outcome == WholeFile::Refused) {
            warnTableFailure(table, file.reason, note);
            return std::nullopt;
        }
        if (file.outcome == WholeFile::NotOpened) {
            warnTableNotOpened(table, note);
            return std::nullopt;
        }
        Expected<Decoded> decoded = decode(file.bytes);
        if (decoded) return std::move(decoded).value();
        warnTableNotDecoded(table, decoded.failure(), note);
    } catch (const std::bad_alloc& failure) {
        // A table is the largest thing a run holds at once: one too large for the memory left
        // costs that table only, as one that does not decode would.
        warnTableFailure(table, failure.what(), note);
    }
    return std::nullopt;
}
