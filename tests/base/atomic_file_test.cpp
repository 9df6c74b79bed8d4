/*
 * Checks that a file is replaced in one step: content goes to a temporary file beside the target,
 * and only a commit puts it in the target's place. The tests cover an abandoned write, competing
 * writers, failures at opening, writing and renaming, and the removal of old leftovers. They use
 * relative paths inside a ScopedWorkingFolder and list the folder afterwards, so a forgotten
 * temporary file shows up as an extra name.
 */
#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/system_fixtures.h"
#include "support/working_folder.h"

TEST(AtomicFile, ReplacesTheTargetOnlyOnCommit) {
    ScopedWorkingFolder folder;
    writeFileBytes("page.html", "old");
    {
        // Leaves the block without a commit: the destructor has to drop the temporary file and
        // leave "old" in place.
        AtomicFile file("page.html");
        file.write("half");
        EXPECT_EQ(readFileBytes("page.html"), "old");
        // The target has no folder part, so the temporary path must have none either.
        EXPECT_EQ(file.temporaryPath().parent_path(), "");
    }
    EXPECT_EQ(readFileBytes("page.html"), "old");
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"page.html"});
    EXPECT_EQ(writeFileAtomically("page.html", "new"), AtomicFile::Result::Committed);
    EXPECT_EQ(readFileBytes("page.html"), "new");
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"page.html"});
}

TEST(AtomicFile, EachWriterHasItsOwnShortTemporaryFileBesideTheTarget) {
    ScopedWorkingFolder folder;
    // A name of 255 bytes, the longest a file name may be: the temporary name must fit too.
    const std::string longName = std::string(250, 'n') + ".html";
    // The folder "sub" does not exist yet, so opening fails, which isOpen() reports without an
    // exception.
    AtomicFile first("sub/" + longName);
    EXPECT_FALSE(first.isOpen());
    std::filesystem::create_directory("sub");
    AtomicFile second("sub/" + longName);
    AtomicFile third("sub/" + longName);
    ASSERT_TRUE(second.isOpen());
    ASSERT_TRUE(third.isOpen());
    EXPECT_NE(second.temporaryPath(), third.temporaryPath());
    EXPECT_EQ(second.temporaryPath().parent_path(), "sub");
    // Shows that the name is not the target's plus a suffix, which would exceed 255 bytes here.
    EXPECT_LT(second.temporaryPath().filename().string().size(), 32u);
    second.write("second");
    third.write("third");
    // Committed in the reverse order of opening: the last commit decides the content, so "second"
    // remains.
    EXPECT_EQ(third.commit(), AtomicFile::Result::Committed);
    EXPECT_EQ(second.commit(), AtomicFile::Result::Committed);
    EXPECT_EQ(readFileBytes("sub/" + longName), "second");
    EXPECT_EQ(filesIn("sub"), std::vector<std::string>{longName});
}

TEST(AtomicFile, WritersAtOnceNeverLeaveAHalfWrittenFile) {
    ScopedWorkingFolder folder;
    std::vector<std::string> contents;
    for (int writer = 0; writer < 8; ++writer)
        contents.push_back(std::string(200000, static_cast<char>('a' + writer)));
    std::vector<std::thread> writers;
    // Value-initialised to the enumerator with value 0. The loop below runs only if that is
    // Committed.
    std::vector<AtomicFile::Result> results(contents.size());
    for (std::size_t writer = 0; writer < contents.size(); ++writer) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run. Each thread writes only its own element of results, so no lock is needed.
        writers.emplace_back([&, writer] {
            // Stops at the first failure, so that a later success cannot overwrite it.
            for (int round = 0; round < 10 && results[writer] == AtomicFile::Result::Committed; ++round) {
                results[writer] = writeFileAtomically("page.html", contents[writer]);
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    for (const AtomicFile::Result result : results) EXPECT_EQ(result, AtomicFile::Result::Committed);
    const std::string page = readFileBytes("page.html");
    // Each content is 200000 copies of one letter, so a mixed or shortened page equals none of
    // them.
    EXPECT_NE(std::find(contents.begin(), contents.end(), page), contents.end());
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"page.html"});
}

TEST(AtomicFile, FailuresLeaveNoTemporaryFileAndPathsItDidNotCreateAlone) {
    ScopedWorkingFolder folder;
    // Occupies the obvious temporary name with a folder; the write must succeed without touching
    // it.
    std::filesystem::create_directory("page.html.tmp");
    EXPECT_EQ(writeFileAtomically("page.html", "x"), AtomicFile::Result::Committed);
    EXPECT_TRUE(std::filesystem::is_directory("page.html.tmp"));

    std::filesystem::create_directory("folder.html");
    // A file cannot be renamed over a folder, so this write fails only at its last step.
    EXPECT_EQ(writeFileAtomically("folder.html", "x"), AtomicFile::Result::RenameFailed);
    if (canSetUp(SystemFixture::FileSizeLimit)) {
        const FileSizeLimit full(0);
        EXPECT_EQ(writeFileAtomically("page.html", "y"), AtomicFile::Result::WriteFailed);
    }
    if (canSetUp(SystemFixture::RemovedWorkingFolder)) {
        const RemovedWorkingFolder nowhere;
        EXPECT_EQ(writeFileAtomically("page.html", "z"), AtomicFile::Result::OpenFailed);
    }
    // The failed writes of "y" and "z" must have left the earlier content alone.
    EXPECT_EQ(readFileBytes("page.html"), "x");
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"folder.html", "page.html", "page.html.tmp"}));
}

// Only this program's temporary files, and only those a killed run left long ago, go.
TEST(AtomicFile, StaleTemporaryFilesOfKilledRunsAreRemovedAndNothingElse) {
    ScopedWorkingFolder folder;
    // Writes a file and sets its modification time back by the given minutes.
    const auto age = [](const char* name, std::chrono::minutes minutes) {
        writeFileBytes(name, "partial page");
        std::filesystem::last_write_time(name, std::filesystem::file_time_type::clock::now() - minutes);
    };
    // The only one that has to go: right name pattern and old enough. The others miss on age, on
    // the ending, on the characters in the middle or on the whole name.
    age(".lw0123456789ab.tmp", std::chrono::minutes(90));
    age(".lwfedcba987654.tmp", std::chrono::minutes(10));  // perhaps still being written
    age(".lw0123456789ab.tmp.html", std::chrono::minutes(90));
    age(".lwXYZ.tmp", std::chrono::minutes(90));
    age("latest.html", std::chrono::minutes(90));
    std::filesystem::create_directory(".lwaaaaaaaaaaaa.tmp");
    std::vector<const char*> kept{".lwfedcba987654.tmp", ".lw0123456789ab.tmp.html", ".lwXYZ.tmp", "latest.html",
                                  ".lwaaaaaaaaaaaa.tmp"};
    if (canSetUp(SystemFixture::SymbolicLink)) {
        // The link's own name matches and its target is old, yet the link has to stay.
        std::filesystem::create_symlink("latest.html", ".lwbbbbbbbbbbbb.tmp");
        kept.push_back(".lwbbbbbbbbbbbb.tmp");
    }
    std::filesystem::last_write_time("latest.html", std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

    EXPECT_EQ(removeStaleTemporaryFiles("."), 1);
    EXPECT_FALSE(std::filesystem::exists(".lw0123456789ab.tmp"));
    for (const char* name : kept) {
        // symlink_status looks at the link itself, where a plain exists() would follow it to
        // latest.html.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(name))) << name;
    }
    // A missing folder counts as nothing removed, not as an error.
    EXPECT_EQ(removeStaleTemporaryFiles("no such folder"), 0);
}
