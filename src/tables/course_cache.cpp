/*
 * Keeps course names between runs by turning the course list into one byte string and back into a
 * map keyed by the concatenated hashes. Writer and reader share a layout without a version mark, a
 * count and then hashes and name per course, so a change to one needs the same change in the
 * other. Neither returns a result: failures go to the log and the warnings.
 */
#include "tables/course_cache.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/atomic_file.h"
#include "base/byte_record.h"
#include "base/log.h"
#include "base/whole_file.h"
#include "base/warnings.h"

namespace {

constexpr const char* kCacheFile = "course.dat";
// Far above what every table's courses take; a larger file is not one the program wrote.
constexpr std::size_t kLargestCache = std::size_t{64} << 20;
// Every entry holds at least its two 8-byte lengths.
constexpr std::uint64_t kSmallestEntry = 16;

std::string encodeCourses(const std::vector<CourseEntry>& courses) {
    std::string bytes;
    appendNumber(bytes, courses.size());
    // Hashes go before the name because readEntries takes the first text of a pair as the key.
    for (const CourseEntry& course : courses) {
        appendText(bytes, course.hashes);
        appendText(bytes, course.name);
    }
    return bytes;
}

bool readEntries(std::string_view bytes, CourseNameMap& courses) {
    ByteReader reader(bytes);
    const std::optional<std::uint64_t> count = reader.count(kSmallestEntry);
    if (!count) return false;
    courses.reserve(static_cast<std::size_t>(*count));
    for (std::uint64_t index = 0; index < *count; ++index) {
        std::optional<std::string> key = reader.text();
        if (!key) return false;
        std::optional<std::string> name = reader.text();
        if (!name) return false;
        // Two courses with the same hashes share one key, so the later name wins.
        courses.insert_or_assign(std::move(*key), std::move(*name));
    }
    return true;
}

}  // namespace

void writeCourseCache(const std::vector<CourseEntry>& courses) {
    switch (writeFileAtomically(kCacheFile, encodeCourses(courses))) {
        case AtomicFile::Result::Committed:
            return;
        case AtomicFile::Result::OpenFailed:
            logLine(LogTag::Error, "Failed to open course.dat for writing.");
            addWarning(
                "段位キャッシュ(course.dat)を書き込めませんでした。段位名が「Unknown "
                "Course」と表示される可能性があります。\n"
                "  アプリケーションのあるフォルダの書き込み権限を確認してください。");
            return;
        case AtomicFile::Result::WriteFailed:
            logLine(LogTag::Error, "Failed to write course.dat.");
            addWarning(
                "段位キャッシュ(course.dat)の書き込み中にエラーが発生しました(ディスク容量不足の可能性)。");
            return;
        case AtomicFile::Result::RenameFailed:
            logLine(LogTag::Error, "Failed to replace course.dat.");
            addWarning("段位キャッシュ(course.dat)を更新できませんでした。");
            return;
    }
}

void readCourseCache(CourseNameMap& courses) {
    const WholeFile file = readWholeFile(kCacheFile, kLargestCache);
    // No cache yet: the table search writes one.
    if (file.outcome == WholeFile::NotOpened || (file.outcome == WholeFile::Read && file.bytes.empty())) return;
    // A refused file is not done here: `intact` stays false below, so it also gets the general
    // warning.
    if (file.outcome == WholeFile::Refused) logLine(LogTag::Error, "course.dat: ", file.reason);

    // Entries are decoded into a separate map, so a file that breaks off at its third course does
    // not leave two in `courses`.
    CourseNameMap read;
    bool intact = false;
    // An exception, such as a failed allocation, leaves `intact` false and ends like a corrupt
    // file.
    try {
        intact = file.outcome == WholeFile::Read && readEntries(file.bytes, read);
    } catch (const std::exception& failure) {
        logLine(LogTag::Error, "Exception while reading course.dat: ", failure.what());
    }
    if (!intact) {
        logLine(LogTag::Error, "course.dat is corrupted. Ignoring cache.");
        addWarning(
            "段位キャッシュ(course.dat)が壊れていたため、段位名が「Unknown "
            "Course」と表示される可能性があります。\n"
            "  lampwrightの「再読込」(難易度表の検索)で再作成されます。");
        return;
    }
    courses = std::move(read);
}
