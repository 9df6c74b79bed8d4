#include "support/system_fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

std::optional<std::string_view> missingFixture(SystemFixture) {
    return std::nullopt;
}

bool makeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

std::filesystem::path deviceFile() {
    return "/dev/zero";
}

// The socket file stays when its descriptor is closed.
struct UnopenableFile::Holder {};

UnopenableFile::UnopenableFile(const std::filesystem::path& path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(descriptor);
    EXPECT_EQ(bound, 0);
}

UnopenableFile::~UnopenableFile() = default;

// The kernel's limit on the size of a file the process writes (writes past it fail with EFBIG),
// and the signal it sends then, ignored meanwhile.
struct FileSizeLimit::Previous {
    rlimit limit{};
    void (*handler)(int) = nullptr;
};

FileSizeLimit::FileSizeLimit(std::uintmax_t bytes) : m_previous(std::make_unique<Previous>()) {
    getrlimit(RLIMIT_FSIZE, &m_previous->limit);
    m_previous->handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = m_previous->limit;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous->limit);
    std::signal(SIGXFSZ, m_previous->handler);
}
