#include "os/file.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

std::error_code lastError() {
    return {errno, std::system_category()};
}

int descriptorOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Files are never handed to the programs this process starts.
std::intptr_t openDescriptor(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}

bool writeAll(int descriptor, std::string_view bytes, std::error_code& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            error = lastError();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

File::~File() {
    if (isOpen()) ::close(descriptorOf(m_handle));
}

File::File(File&& other) noexcept : m_handle(std::exchange(other.m_handle, kNoHandle)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (isOpen()) ::close(descriptorOf(m_handle));
        m_handle = std::exchange(other.m_handle, kNoHandle);
    }
    return *this;
}

File File::openForReading(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer that never comes.
    return File(openDescriptor(path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
}

File File::createNew(const std::filesystem::path& path, std::error_code& error) {
    // O_EXCL: a name that exists, whoever made it, is never opened (nor followed when a link).
    File file(openDescriptor(path, O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!file.isOpen()) error = lastError();
    return file;
}

File File::openForRewriting(const std::filesystem::path& path, std::error_code& error) {
    // O_NOFOLLOW: a link planted under the name is refused, not written through. O_NONBLOCK: a
    // FIFO without a reader would hold the open forever. The file is emptied only once it is
    // known to be a regular one.
    File file(openDescriptor(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666));
    if (!file.isOpen()) {
        // A FIFO without a reader refuses a non-blocking writer with ENXIO.
        if (errno == ELOOP) {
            error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        } else if (errno == ENXIO) {
            error = std::make_error_code(std::errc::invalid_argument);
        } else {
            error = lastError();
        }
        return file;
    }
    const int descriptor = descriptorOf(file.m_handle);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        error = lastError();
        return File();
    }
    if (!S_ISREG(status.st_mode)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return File();
    }
    if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
        ::ftruncate(descriptor, 0) != 0) {
        error = lastError();
        return File();
    }
    return file;
}

std::optional<OpenFileStatus> File::status(std::error_code& error) const {
    struct stat status {};
    if (::fstat(descriptorOf(m_handle), &status) != 0) {
        error = lastError();
        return std::nullopt;
    }
    return OpenFileStatus{S_ISREG(status.st_mode), static_cast<std::uint64_t>(status.st_size)};
}

std::size_t File::read(std::span<char> buffer, std::error_code& error) {
    while (true) {
        const ssize_t count = ::read(descriptorOf(m_handle), buffer.data(), buffer.size());
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno == EINTR) continue;
        error = lastError();
        return 0;
    }
}

bool File::write(std::string_view bytes, std::error_code& error) {
    return writeAll(descriptorOf(m_handle), bytes, error);
}

void File::close(std::error_code& error) {
    if (!isOpen()) return;
    if (::close(descriptorOf(std::exchange(m_handle, kNoHandle))) != 0) error = lastError();
}

void writeToStandardError(std::string_view text) {
    std::error_code ignored;
    writeAll(STDERR_FILENO, text, ignored);
}

void replaceFile(const std::filesystem::path& source, const std::filesystem::path& target,
                 std::error_code& error) {
    // rename(2) replaces the target in one step.
    std::filesystem::rename(source, target, error);
}

bool isOutOfSpace(const std::error_code& error) {
    // The system's codes and the standard's portable ones are both errno values (the generic
    // condition of a system code knows only those the standard names, not EDQUOT).
    if (error.category() != std::system_category() && error.category() != std::generic_category()) return false;
    const int number = error.value();
    return number == ENOSPC || number == EDQUOT || number == EFBIG;
}

}  // namespace os
