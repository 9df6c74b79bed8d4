#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/whole_file.h"
#include "model/clear_status.h"
#include "tables/course_cache.h"
#include "tables/difficulty_table.h"
#include "tables/level_matching.h"

// Whether anything exists at `path`; an error while checking counts as nothing.
bool pathExists(const std::filesystem::path& path);

// The largest table file, and the largest decoded table text, that is read: far above real
// tables (the biggest public ones inflate to a few megabytes), low enough that a gzip bomb
// cannot exhaust memory.
inline constexpr std::size_t kMaxTableBytes = std::size_t{64} << 20;

// The first gzip member of `compressed`, decompressed; bytes after it are ignored. Throws
// std::runtime_error "inflateInit failed" or "inflate failed" (data that is not gzip, truncated
// or empty), after logging zlib's code, and when the output would grow beyond `limit` bytes.
std::string inflateGzip(std::string_view compressed, std::size_t limit = kMaxTableBytes);

// Reads a table file as readWholeFile does, up to kMaxTableBytes.
WholeFile readTableFile(const std::filesystem::path& path);

// Reads a beatoraja ".bmt" table file for the table search: appends the courses it defines to
// `courses` and returns its name (UTF-8). Throws std::runtime_error when the file cannot be
// decoded ("inflate failed", "JSON parse error") or has no string "name", the latter with the
// parser's text and after its courses were appended.
std::string readTableNameAndCourses(std::string_view fileBytes, std::vector<CourseEntry>& courses);

// The chart MD5 -> level label map of a ".bmt" file's level folders; a chart listed in several
// folders gets the last one. nullopt when the JSON does not parse; throws std::runtime_error
// when the gzip stream cannot be decoded.
std::optional<LevelMap> readLevelMap(std::string_view fileBytes);

// The levels in the file's order, each with its charts (title and subtitle joined, hashes
// lower-cased, a chart repeated within a level once), and the courses with their members. nullopt
// when the JSON does not parse; throws std::runtime_error when the gzip stream cannot be decoded.
std::optional<TableListing> readTableListing(std::string_view fileBytes);

// Warns that `table` could not be read: the table's name and path, `reason`, and `note`, which
// says what becomes of the table.
void warnTableFailure(const DifficultyTable& table, const std::string& reason, std::string_view note);

// Logs a table file that could not be opened, and warns when it exists all the same.
void warnTableNotOpened(const DifficultyTable& table, std::string_view note);
// Logs and warns about a table file whose JSON does not parse.
void warnTableUnparsable(const DifficultyTable& table, std::string_view note);

// Reads `table`'s ".bmt" file and decodes it with `decode`. nullopt when the file is missing,
// cannot be opened, is refused or does not parse, with a warning (ending in `note`) unless the
// file is simply not there. A gzip stream that cannot be decoded is thrown to the caller.
template <typename Decoded>
std::optional<Decoded> readDecodedTable(const DifficultyTable& table,
                                        const std::function<std::optional<Decoded>(std::string_view)>& decode,
                                        std::string_view note) {
    const std::filesystem::path path(table.path);
    const WholeFile file = readTableFile(path);
    if (file.outcome == WholeFile::Refused) {
        warnTableFailure(table, file.reason, note);
        return std::nullopt;
    }
    if (file.outcome == WholeFile::NotOpened) {
        warnTableNotOpened(table, note);
        return std::nullopt;
    }
    std::optional<Decoded> decoded = decode(file.bytes);
    if (!decoded) warnTableUnparsable(table, note);
    return decoded;
}
