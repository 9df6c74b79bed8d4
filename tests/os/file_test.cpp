/*
 * Checks the owning file handle and the helpers for replacing a file and for recognising a full
 * disk. The three ways to open differ in what they do with a name that stands: reading needs it,
 * creating refuses it, rewriting empties it. Failures come back through an error code, and the
 * tests then look at the folder to see what was left there.
 */
#include "os/file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "support/system_fixtures.h"
#include "support/working_folder.h"

TEST(File, ReadsWhatWasWrittenAndSaysWhatItIs) {
    ScopedWorkingFolder folder;
    std::error_code error;
    {
        os::File output = os::File::createNew("data", error);
        ASSERT_TRUE(output.isOpen()) << error.message();
        EXPECT_TRUE(output.write("first ", error));
        EXPECT_TRUE(output.write("second", error));
        output.close(error);
        EXPECT_FALSE(error);
        EXPECT_FALSE(output.isOpen());
    }
    os::File input = os::File::openForReading("data");
    ASSERT_TRUE(input.isOpen());
    const std::optional<os::OpenFileStatus> status = input.status(error);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->regular);
    // The two writes follow each other: 6 bytes of "first " and 6 of "second" make 12.
    EXPECT_EQ(status->size, 12u);
    std::array<char, 8> buffer{};
    std::string read;
    // The count starts at 1 only to enter the loop. Through the buffer of 8 the 12 bytes arrive as
    // 8, then 4, then 0, which means the end. The append runs after each read and adds nothing for
    // the last.
    for (std::size_t count = 1; count > 0; read.append(buffer.data(), count))
        count = input.read(buffer, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(read, "first second");
}

TEST(File, RewritingEmptiesARegularFileOrMakesOne) {
    ScopedWorkingFolder folder;
    writeFileBytes("log", "the previous run's lines\n");
    for (const char* name : {"log", "new"}) {
        SCOPED_TRACE(name);
        std::error_code error;
        {
            // The old text is longer than the 9 bytes written now, so a file that was not emptied
            // would keep a tail of it. The inner scope closes the file before it is read back.
            os::File file = os::File::openForRewriting(name, error);
            ASSERT_TRUE(file.isOpen()) << error.message();
            EXPECT_TRUE(file.write("this run\n", error));
        }
        EXPECT_EQ(readFileBytes(name), "this run\n");
    }
    std::filesystem::create_directory("folder");
    std::error_code error;
    EXPECT_FALSE(os::File::openForRewriting("folder", error).isOpen());
    EXPECT_TRUE(error);
}

TEST(File, ANewFileNeverTakesANameThatStands) {
    ScopedWorkingFolder folder;
    writeFileBytes("taken", "theirs");
    std::vector<const char*> names{"taken"};
    // The link points at nothing. Creating through it would make "elsewhere", so the link itself
    // must count as a taken name. Where links cannot be made, the plain file is tested alone.
    if (canSetUp(SystemFixture::SymbolicLink)) {
        std::filesystem::create_symlink("elsewhere", "link");
        names.push_back("link");
    }
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::error_code error;
        EXPECT_FALSE(os::File::createNew(name, error).isOpen());
        EXPECT_EQ(error, std::errc::file_exists);
    }
    EXPECT_EQ(readFileBytes("taken"), "theirs");
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));
}

TEST(File, TheOwnerMovesWithTheFileAndClosesItOnce) {
    ScopedWorkingFolder folder;
    writeFileBytes("data", "x");
    os::File first = os::File::openForReading("data");
    os::File second = std::move(first);
    EXPECT_FALSE(first.isOpen());  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
    ASSERT_TRUE(second.isOpen());
    std::array<char, 4> buffer{};
    std::error_code error;
    // The handle must still work after the move; the file holds 1 byte, so a buffer of 4 is filled
    // only that far.
    EXPECT_EQ(second.read(buffer, error), 1u);
}

TEST(File, ReplacingPutsTheNewFileInPlaceInOneStep) {
    ScopedWorkingFolder folder;
    writeFileBytes("target", "old");
    writeFileBytes("new", "new");
    std::error_code error;
    os::replaceFile("new", "target", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(readFileBytes("target"), "new");
    EXPECT_FALSE(std::filesystem::exists("new"));
    // A replacement that fails must leave the target as it was, here with the bytes of the
    // replacement before.
    os::replaceFile("missing", "target", error);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(readFileBytes("target"), "new");
}

TEST(File, AFullDiskIsToldApartFromOtherFailures) {
    struct Case {
        const char* name;
        std::error_code error;
        bool outOfSpace;
    } cases[] = {
        {"no space left", std::make_error_code(std::errc::no_space_on_device), true},
        {"file too large", std::make_error_code(std::errc::file_too_large), true},
        {"permission denied", std::make_error_code(std::errc::permission_denied), false},
        {"input/output error", std::make_error_code(std::errc::io_error), false},
        {"no error", {}, false},
    };
    // A file over the size limit counts as out of space too, and an empty error code does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::isOutOfSpace(c.error), c.outOfSpace);
    }
}
