/*
 * Checks the course name cache in both directions: what a write puts into course.dat, what a read
 * accepts, and what the user and the log are told when either goes wrong. The helpers build the
 * expected bytes independently of the writer, so the format itself is pinned and not just the
 * round trip. Each test runs in its own folder, and the warnings, which are shared by the process,
 * are drained before a test and by the checks in it.
 */
#include "tables/course_cache.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdint>
#include <string>
#include <vector>

#include "base/warnings.h"
#include "support/captured_log.h"
#include "support/system_fixtures.h"
#include "support/working_folder.h"

namespace {

constexpr const char* kCorruptWarning =
    "段位キャッシュ(course.dat)が壊れていたため、段位名が「Unknown Course」と表示される可能性があります。\n"
    "  lampwrightの「再読込」(難易度表の検索)で再作成されます。";

// Eight bytes, lowest first: length(2) is 02 followed by seven zero bytes.
std::string length(std::uint64_t value) {
    std::string bytes;
    for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

// Key and name each follow their own length, so entry("aa", "A") takes 8 + 2 + 8 + 1 = 19 bytes.
std::string entry(const std::string& key, const std::string& name) {
    return length(key.size()) + key + length(name.size()) + name;
}

class CourseCacheTest : public ::testing::Test {
protected:
    // Drops warnings an earlier test may have left, which would otherwise show up in this test's
    // comparisons.
    void SetUp() override { takeWarnings(); }

    ScopedWorkingFolder folder;
    CapturedLog log;
};

}  // namespace

TEST_F(CourseCacheTest, WritesCountAndLengthPrefixedEntriesThatReadBack) {
    writeCourseCache({{"aabb", "発狂初段"}, {"ccdd", "Satellite sl0"}});
    EXPECT_EQ(readFileBytes("course.dat"),
              length(2) + entry("aabb", "発狂初段") + entry("ccdd", "Satellite sl0"));
    // Shows that no temporary file stays beside the cache.
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"course.dat"});

    // The "old" entry must vanish: a successful read replaces the map instead of merging into it.
    CourseNameMap courses{{"old", "replaced"}};
    readCourseCache(courses);
    EXPECT_EQ(courses, (CourseNameMap{{"aabb", "発狂初段"}, {"ccdd", "Satellite sl0"}}));
    EXPECT_TRUE(takeWarnings().empty());
}

TEST_F(CourseCacheTest, ReadsWhatIsSoundAndRejectsEveryCorruption) {
    // `result` counts only for sound files. In the case near 2^64 the key length is 2^64 - 16 and
    // the key would start at offset 16, after the count and the length; their sum wraps to 0, so a
    // plain "offset + length <= size" check would accept it. The case without a name length has
    // three of its eight bytes.
    struct Case {
        const char* name;
        std::string bytes;
        bool corrupt;
        CourseNameMap result;
    } cases[] = {
        {"no course", length(0), false, {}},
        {"bytes after the last entry", length(1) + entry("aa", "A") + "trailing", false, {{"aa", "A"}}},
        {"a repeated key keeps the later name",
         length(2) + entry("aa", "A") + entry("aa", "B"),
         false,
         {{"aa", "B"}}},
        {"a count the file cannot hold", length(1), true, {}},
        {"a short count", std::string("\x01\x00", 2), true, {}},
        {"cut in the middle of a name", length(1) + length(2) + "aa" + length(10) + "abc", true, {}},
        {"a length near 2^64", length(1) + length(0xFFFFFFFFFFFFFFF0ull) + "aaaaaaaaaaaaaaaa", true, {}},
        {"a missing name length", length(1) + length(2) + "aa" + std::string(3, '\0'), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes("course.dat", c.bytes);
        CourseNameMap courses{{"earlier", "kept"}};
        // Nested in the fixture's capture, it takes the streams for one case and hands them back
        // at the end of the round, so each case compares only its own log.
        CapturedLog caseLog;
        readCourseCache(courses);
        if (c.corrupt) {
            // A corrupt file must leave the map as it was, even when part of an entry could be
            // read before the fault.
            EXPECT_EQ(courses, (CourseNameMap{{"earlier", "kept"}}));
            EXPECT_EQ(takeWarnings(), (std::vector<std::string>{kCorruptWarning}));
            EXPECT_EQ(caseLog.text(), "[ERROR] course.dat is corrupted. Ignoring cache.\n");
        } else {
            EXPECT_EQ(courses, c.result);
            EXPECT_TRUE(takeWarnings().empty());
        }
    }
}

TEST_F(CourseCacheTest, AMissingOrEmptyFileLeavesTheMapSilently) {
    CourseNameMap courses{{"earlier", "kept"}};
    readCourseCache(courses);
    // Zero bytes count as no cache and keep the map, unlike the eight-byte count of zero above,
    // which empties it.
    writeFileBytes("course.dat", "");
    readCourseCache(courses);
    EXPECT_EQ(courses, (CourseNameMap{{"earlier", "kept"}}));
    EXPECT_TRUE(takeWarnings().empty());
    EXPECT_EQ(log.text(), "");
}

TEST_F(CourseCacheTest, EveryWriteFailureWarnsAndLeavesThePreviousCache) {
    enum class Fault { FolderGone, DiskFull, CacheIsAFolder };
    struct Case {
        const char* name;
        Fault fault;
        const char* logLine;
        const char* warning;
    } cases[] = {
        {"the temporary file cannot be created", Fault::FolderGone,
         "[ERROR] Failed to open course.dat for writing.\n",
         "段位キャッシュ(course.dat)を書き込めませんでした。段位名が「Unknown "
         "Course」と表示される可能性があります。\n"
         "  アプリケーションのあるフォルダの書き込み権限を確認してください。"},
        {"the disk is full", Fault::DiskFull, "[ERROR] Failed to write course.dat.\n",
         "段位キャッシュ(course.dat)の書き込み中にエラーが発生しました(ディスク容量不足の可能性)。"},
        {"the cache cannot be replaced", Fault::CacheIsAFolder, "[ERROR] Failed to replace course.dat.\n",
         "段位キャッシュ(course.dat)を更新できませんでした。"},
    };
    for (const Case& c : cases) {
        if (c.fault == Fault::FolderGone && !canSetUp(SystemFixture::RemovedWorkingFolder)) continue;
        if (c.fault == Fault::DiskFull && !canSetUp(SystemFixture::FileSizeLimit)) continue;
        SCOPED_TRACE(c.name);
        ScopedWorkingFolder caseFolder;
        // Where the cache is a folder there are no previous bytes to compare, so the checks below
        // look for the inner folder instead.
        const bool placeCache = c.fault != Fault::CacheIsAFolder;
        if (placeCache) {
            writeFileBytes("course.dat", length(1) + entry("aa", "previous"));
        } else {
            // A folder with something in it cannot be replaced by renaming a file over it, so the
            // write fails at its last step.
            std::filesystem::create_directories("course.dat/inside");
        }
        CapturedLog caseLog;
        {
            // The faults are optionals in a block of their own: the working folder and the size
            // limit must be back before the checks read files by relative path.
            std::optional<RemovedWorkingFolder> gone;
            if (c.fault == Fault::FolderGone) gone.emplace();
            std::optional<FileSizeLimit> full;
            // With a limit of 0 the file can still be created but its first byte fails, which
            // gives the "write" message and not the "open" one.
            if (c.fault == Fault::DiskFull) full.emplace(0);
            writeCourseCache({{"bb", "new"}});
        }
        EXPECT_EQ(caseLog.text(), c.logLine);
        EXPECT_EQ(takeWarnings(), (std::vector<std::string>{c.warning}));
        if (placeCache) {
            EXPECT_EQ(readFileBytes("course.dat"), length(1) + entry("aa", "previous"));
        } else {
            EXPECT_TRUE(std::filesystem::is_directory("course.dat/inside"));
        }
        EXPECT_EQ(filesIn("."), std::vector<std::string>{"course.dat"});
    }
}

TEST_F(CourseCacheTest, AFailedWriteRemovesItsTemporaryFile) {
    std::filesystem::create_directories("course.dat/inside");
    writeCourseCache({{"bb", "new"}});
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"course.dat"});
    // The warning's text is checked in the test above; here it is only drained.
    takeWarnings();
}
