#include "base/whole_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An open file descriptor, closed on every path.
class FileDescriptor {
public:
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer that never comes.
    explicit FileDescriptor(const std::filesystem::path& path)
        : m_descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0) ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

WholeFile refused(std::string reason) { return {WholeFile::Refused, {}, std::move(reason)}; }

WholeFile readFailure(int error) {
    return refused(std::string("ファイルを読み込めませんでした: ") + std::strerror(error));
}

WholeFile tooLarge(std::size_t maxBytes) {
    const std::size_t megabytes = maxBytes >> 20;
    return refused(megabytes > 0 ? "大きすぎるため読み込みません(上限 " + std::to_string(megabytes) + " MB)"
                                 : "大きすぎるため読み込みません(上限 " + std::to_string(maxBytes) + " バイト)");
}

// Reads until the end of the file, refusing more than `maxBytes` even when the file grows while
// it is read.
WholeFile readAll(int descriptor, std::size_t expectedSize, std::size_t maxBytes) {
    WholeFile file{WholeFile::Read, {}, {}};
    file.bytes.reserve(expectedSize);
    std::array<char, 65536> chunk;
    while (true) {
        const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
        if (count == 0) return file;
        if (count < 0) {
            if (errno == EINTR) continue;
            return readFailure(errno);
        }
        if (file.bytes.size() + static_cast<std::size_t>(count) > maxBytes) return tooLarge(maxBytes);
        file.bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
}

}  // namespace

WholeFile readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    const FileDescriptor file(path);
    if (file.get() < 0) return {WholeFile::NotOpened, {}, {}};
    // Checked on the opened file, so the path cannot be swapped between check and read.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return readFailure(errno);
    if (!S_ISREG(status.st_mode)) return refused(kNotRegularFileReason);
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) return tooLarge(maxBytes);
    return readAll(file.get(), static_cast<std::size_t>(status.st_size), maxBytes);
}

std::string notRegularFileReason(const std::filesystem::path& path) {
    const FileDescriptor file(path);
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || S_ISREG(status.st_mode)) return "";
    return kNotRegularFileReason;
}
