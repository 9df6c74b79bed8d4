/*
 * Checks the path from a table file on disk to its contents: reading the bytes, inflating the
 * gzip, then extracting the name and courses or the map from chart to level. Most JSON cases are
 * compressed in memory with gzipBytes, so they need no file. Failures are compared by their exact
 * detail text, in places also by error code and log line, so changing a message means changing
 * these expectations. The tests also cover where each backend keeps its song database, relative to
 * the player folder.
 */
#include "tables/table_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backends/registry.h"
#include "config/settings.h"
#include "support/captured_log.h"
#include "support/fixtures.h"
#include "support/level_labels.h"
#include "support/system_fixtures.h"
#include "support/working_folder.h"

namespace {

// The detail of the failure `result` holds; "" when it holds a value.
template <typename T>
std::string failureText(const Expected<T>& result) {
    return result ? "" : result.failure().detail;
}

// For documents expected to have a usable name, since value() is taken without a check. Courses go
// to the caller's vector.
std::string tableNameOf(const std::string& json, std::vector<CourseEntry>& courses) {
    return readTableNameAndCourses(gzipBytes(json), courses).value();
}

}  // namespace

TEST(InflateGzip, DecodesTheFirstMemberAcrossManyWindows) {
    std::string text;
    // The changing numbers keep the text from being one short repeated pattern. The size is tested
    // before each append, so the text ends at or just past 200,000 bytes.
    for (int i = 0; text.size() < 200000; ++i) text += "{\"md5\":\"" + std::to_string(i * 7919) + "\"},\n";
    EXPECT_EQ(inflateGzip(gzipBytes(text)).value(), text);
    // Decoding ends with the first gzip member; a second member and stray bytes after it are
    // ignored rather than reported as errors.
    EXPECT_EQ(inflateGzip(gzipBytes("first") + gzipBytes("second") + "trailing bytes").value(), "first");
}

TEST(InflateGzip, BadStreamsFailWithZlibCodeLogged) {
    const std::string whole = gzipBytes("{\"name\":\"Satellite\",\"folder\":[]}");
    // In zlib, -3 is a data error and -5 means that it could not go on, here because the input
    // ends too early. The zlib-wrapped bytes are given with an explicit length of 8 because they
    // contain zero bytes, at which a plain literal would be cut off.
    struct Case {
        const char* name;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"plain JSON", "{\"name\":\"Satellite\"}", "[Error] Inflate failed: -3\n"},
        {"truncated gzip", whole.substr(0, whole.size() / 2), "[Error] Inflate failed: -5\n"},
        {"empty file", "", "[Error] Inflate failed: -5\n"},
        {"zlib wrapper instead of gzip", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8),
         "[Error] Inflate failed: -3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the exact comparison below sees one case's line and not
        // those before it.
        CapturedLog log;
        const Expected<std::string> inflated = inflateGzip(c.bytes);
        EXPECT_EQ(failureText(inflated), "inflate failed");
        // If inflating unexpectedly succeeds, the empty error code makes the comparison fail
        // without asking a successful result for its failure.
        EXPECT_EQ(inflated ? std::error_code() : inflated.failure().status, std::errc::io_error);
        EXPECT_EQ(log.text(), c.log);
    }
}

TEST(InflateGzip, StopsAtTheSizeLimit) {
    const std::string text(100000, 'x');
    // The limit is inclusive: 100,000 bytes pass with a limit of 100,000 and fail with 99,999.
    EXPECT_EQ(inflateGzip(gzipBytes(text), text.size()).value(), text);
    CapturedLog log;
    const Expected<std::string> inflated = inflateGzip(gzipBytes(text), text.size() - 1);
    // The user's text names 64 MB whatever limit was passed, while the log line gives the actual
    // one.
    EXPECT_EQ(failureText(inflated), "大きすぎるため読み込みません(上限 64 MB)");
    EXPECT_EQ(inflated ? std::error_code() : inflated.failure().status, std::errc::file_too_large);
    EXPECT_EQ(log.text(), "[Error] Inflated table exceeds 99999 bytes\n");
}

TEST(ReadTableFile, ReadsRegularFilesOnlyAndNeverWaits) {
    ScopedWorkingFolder folder;
    writeFileBytes("table.bmt", "bytes");
    const WholeFile read = readTableFile("table.bmt");
    EXPECT_EQ(read.outcome, WholeFile::Read);
    EXPECT_EQ(read.bytes, "bytes");
    EXPECT_EQ(readTableFile("missing.bmt").outcome, WholeFile::NotOpened);

    // The folder named here is created on the next line. The FIFO joins the list only where the
    // system can make one.
    std::vector<std::filesystem::path> notRegular{"folder.bmt", deviceFile()};
    std::filesystem::create_directory("folder.bmt");
    if (canSetUp(SystemFixture::Fifo)) {
        // Nothing writes to this FIFO, so an ordinary blocking open for reading would hang the
        // test instead of failing it.
        ASSERT_TRUE(makeFifo("fifo.bmt"));
        notRegular.push_back("fifo.bmt");
    }
    for (const std::filesystem::path& path : notRegular) {
        SCOPED_TRACE(path);
        const WholeFile refused = readTableFile(path);
        EXPECT_EQ(refused.outcome, WholeFile::Refused);
        EXPECT_EQ(refused.reason, "通常のファイルではないため読み込めません");
    }
    // A sparse file: large on disk without writing its bytes.
    writeFileBytes("huge.bmt", "");
    // One byte over the limit, the smallest size that must be refused.
    std::filesystem::resize_file("huge.bmt", kMaxTableBytes + 1);
    EXPECT_EQ(readTableFile("huge.bmt").reason, "大きすぎるため読み込みません(上限 64 MB)");
}

TEST(SongDatabasePath, TwoFoldersAboveThePlayerFolderByBackend) {
    // Going up is done on the path's text. The trailing slash counts as an empty last part, so
    // that case ends one folder lower, in "player". A path with too few parts gives the bare file
    // name, relative to the working folder.
    struct Case {
        Backend backend;
        const char* folder;
        const char* expected;
    } cases[] = {
        {Backend::beatoraja, "/games/beatoraja/player/player1", "/games/beatoraja/songdata.db"},
        {Backend::BMZ, "/games/bmz/data/profiles/main", "/games/bmz/data/library.db"},
        {Backend::beatoraja, "/games/beatoraja/player/player1/", "/games/beatoraja/player/songdata.db"},
        {Backend::beatoraja, "player1", "songdata.db"},
        {Backend::BMZ, "", "library.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(playerBackend(c.backend).songDatabasePath(c.folder), std::filesystem::path(c.expected));
    }
}

TEST(SongDatabasePath, BeatorajaFollowsItsInstallationsConfigurationAndBmzKeepsItsLibrary) {
    ScopedWorkingFolder folder;
    // Two folders above "games/player/player1" is "games", where this configuration lies. Its
    // relative "songpath" is resolved against that folder, not against the working folder.
    writeFileBytes("games/config_sys.json", "{\"songpath\": \"databases/songdata.db\"}");
    CapturedLog log;

    EXPECT_EQ(playerBackend(Backend::beatoraja).songDatabasePath("games/player/player1"),
              std::filesystem::path("games/databases/songdata.db"));
    EXPECT_EQ(log.text(), "[INFO] songdata_path: games/databases/songdata.db\n");

    // The same configuration file is in reach here, yet the BMZ path stays the fixed library name.
    EXPECT_EQ(playerBackend(Backend::BMZ).songDatabasePath("games/profiles/main"), std::filesystem::path("games/library.db"));
}

TEST(ReadTableName, CleansControlBytesAndAcceptsAByteOrderMark) {
    // JSON forbids raw control bytes inside strings. Each one becomes a space, so the name keeps
    // its length and the trailing \x1f leaves a trailing space. Escaped text is decoded as usual.
    struct Case {
        const char* name;
        std::string json;
        std::string tableName;
    } cases[] = {
        {"raw control bytes", "{\"name\":\"Sate\x01llite\x1f\",\r\n\t\"folder\":[]}", "Sate llite "},
        {"byte-order mark", "\xEF\xBB\xBF{\"name\":\"発狂BMS難易度表\"}", "発狂BMS難易度表"},
        {"escaped text", "{\"tag\":\"x\",\"name\":\"\\\"Fresco\\\" \\u2605\"}", "\"Fresco\" ★"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CourseEntry> courses;
        EXPECT_EQ(tableNameOf(c.json, courses), c.tableName);
        EXPECT_TRUE(courses.empty());
    }
}

TEST(ReadTableName, UnusableDocumentsFailWithTheirText) {
    // The cases fail at successive stages. Plain JSON is not gzip, an empty gzip inflates
    // correctly but is no JSON document, and "Name" shows that keys are matched with their case.
    struct Case {
        const char* name;
        std::string bytes;
        const char* failure;
    } cases[] = {
        {"plain JSON", "{\"name\":\"x\"}", "inflate failed"},
        {"gzip of invalid JSON", gzipBytes("{\"name\":\"x\""), "JSON parse error"},
        {"gzip of nothing", gzipBytes(""), "JSON parse error"},
        {"no name", gzipBytes("{\"Name\":\"x\"}"),
         "NO_SUCH_FIELD: The JSON field referenced does not exist in this object."},
        {"name not a string", gzipBytes("{\"name\":12}"),
         "INCORRECT_TYPE: The JSON element does not have the requested type."},
        {"root is an array", gzipBytes("[{\"name\":\"x\"}]"),
         "INCORRECT_TYPE: The JSON element does not have the requested type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        std::vector<CourseEntry> courses;
        EXPECT_EQ(failureText(readTableNameAndCourses(c.bytes, courses)), c.failure);
    }
}

TEST(ReadTableName, CollectsWellFormedCoursesEvenWithoutTableName) {
    const std::string json = R"({
"course": [
	{ "name": "発狂初段", "hash": [ { "title": "course 1", "md5": "aa" }, { "md5": "bb" }, { "sha256": "ff" }, { "md5": "cc" } ] },
	{ "name": "empty hash list", "hash": [] },
	{ "name": "no md5 anywhere", "hash": [ { "sha256": "dd" }, "ee", { "md5": 5 } ] },
	{ "name": "hash is no array", "hash": { "md5": "aa" } },
	{ "hash": [ { "md5": "aa" } ] },
	{ "name": 3, "hash": [ { "md5": "aa" } ] },
	"not an object",
	{ "name": "second", "hash": [ { "md5": "11" } ], "constraint": [ "MIRROR" ] }
]
})";
    // Filled beforehand to show that courses are appended and that a failed read does not clear
    // the vector.
    std::vector<CourseEntry> courses{{"earlier", "kept"}};
    EXPECT_EQ(failureText(readTableNameAndCourses(gzipBytes(json), courses)),
              "NO_SUCH_FIELD: The JSON field referenced does not exist in this object.");
    // The earlier entry plus the two usable courses. Courses without a text name, a hash array or
    // at least one text md5 are skipped without stopping the rest.
    ASSERT_EQ(courses.size(), 3u);
    EXPECT_EQ(courses[0].name, "kept");
    // The entry that has just a sha256 is passed over, so "aa", "bb" and "cc" join without a gap.
    EXPECT_EQ(courses[1].hashes, "aabbcc");
    EXPECT_EQ(courses[1].name, "発狂初段");
    EXPECT_EQ(courses[2].hashes, "11");
    EXPECT_EQ(courses[2].name, "second");

    std::vector<CourseEntry> none;
    // A "course" that is an object instead of an array adds nothing, and the name is still
    // returned.
    EXPECT_EQ(tableNameOf(R"({"name":"t","course":{"name":"c","hash":[{"md5":"aa"}]}})", none), "t");
    EXPECT_TRUE(none.empty());
}

TEST(ReadLevelMap, LaterFoldersWinAndMalformedFoldersAreSkipped) {
    const std::string json = R"({
"name": "Satellite",
"folder": [
	{ "name": "sl0", "songs": [ { "title": "a", "md5": "aaa" }, { "title": "b", "md5": "bbb" }, { "sha256": "ccc" } ] },
	{ "name": "sl1", "songs": [ { "md5": "AAA" }, "ddd", { "md5": 4 } ] },
	{ "songs": [ { "md5": "eee" } ] },
	{ "name": "sl9", "songs": { "md5": "fff" } },
	{ "name": 2, "songs": [ { "md5": "ggg" } ] },
	{ "name": "sl12", "songs": [ { "md5": "aaa" } ] }
]
})";
    const Expected<LevelMap> levels = readLevelMap(gzipBytes(json));
    ASSERT_TRUE(levels.hasValue());
    // "aaa" is first "sl0" and then replaced by "sl12" from the last folder. "AAA" stays a
    // separate key because hashes are not converted to one case here. Songs in folders without a
    // text name or a song array do not appear.
    EXPECT_EQ(labelsByChart(*levels),
              (std::map<std::string, std::string>{{"aaa", "sl12"}, {"bbb", "sl0"}, {"AAA", "sl1"}}));
}

TEST(ReadLevelMap, DocumentsWithoutLevelsGiveEmptyMapsAndBadJsonNone) {
    // Valid JSON without usable folders counts as a table with no levels, even when the root is an
    // array. Failure is kept for text that cannot be inflated or parsed.
    for (const std::string json : {R"({"name":"no folders"})", R"({"name":"x","folder":"sl0"})", "[1,2]"}) {
        const Expected<LevelMap> levels = readLevelMap(gzipBytes(json));
        ASSERT_TRUE(levels.hasValue()) << json;
        EXPECT_TRUE(levels->empty()) << json;
    }
    const Expected<LevelMap> badJson = readLevelMap(gzipBytes("{\"folder\":["));
    EXPECT_EQ(failureText(badJson), "JSON parse error");
    // A parse failure carries bad_message, which sets it apart from the io_error of a failed
    // inflate.
    EXPECT_EQ(badJson ? std::error_code() : badJson.failure().status, std::errc::bad_message);
    CapturedLog log;
    EXPECT_EQ(failureText(readLevelMap("{\"folder\":[]}")), "inflate failed");
}
