/*
 * Gives fuzz targets a silent process, an empty folder and a way to cut an input into values.
 * LLVMFuzzerInitialize runs once before the first input and installs the discarding buffer and the
 * platform that answers without a user. A target that uses files calls freshWorkingFolder before
 * writeFile, because relative paths then land in that folder.
 */
#include "fuzz_support.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "base/platform.h"

namespace {

class SilentPlatform : public Platform {
public:
    MessageResult showMessage(const MessageBoxRequest& request) override { return request.defaultButton; }
    std::optional<std::filesystem::path> pickFolder(const std::string&, const std::filesystem::path&) override {
        return std::nullopt;
    }
    OpenResult openWithAssociatedProgram(const std::filesystem::path&) override { return {true, 0}; }
};

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Static, because the streams keep using the buffer after this function returns.
    static NullBuffer nowhere;
    static SilentPlatform silent;
    std::cout.rdbuf(&nowhere);
    std::cerr.rdbuf(&nowhere);
    setPlatform(&silent);
    return 0;
}

void freshWorkingFolder() {
    // Chosen once per process; the process id keeps parallel fuzzers out of each other's files.
    static const std::filesystem::path folder = [] {
        const char* base = std::getenv("TMPDIR");
        auto path = std::filesystem::path(base != nullptr && *base != '\0' ? base : "/tmp") /
                    ("lampwright-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    std::filesystem::current_path(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
}

std::uint8_t InputReader::byte() {
    if (m_rest.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(m_rest.front());
    m_rest.remove_prefix(1);
    return value;
}

std::string_view InputReader::bytes(std::size_t count) {
    const std::string_view taken = m_rest.substr(0, count);
    // Advances by what was taken, as substr clamps: asking for 10 with 3 left yields 3.
    m_rest.remove_prefix(taken.size());
    return taken;
}

std::string_view InputReader::rest() {
    return bytes(m_rest.size());
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    // A bare name such as "course.dat" has no parent to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
