#include "base/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPrefix = ".lw";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kNameDigits = 12;
constexpr auto kStaleAfter = std::chrono::hours(1);

// Tries with fresh names while a name is taken; anything else is a real failure.
constexpr int kNameAttempts = 16;

// Hidden and short: the temporary name must fit wherever the target's name fits, also when
// that one is close to the file system's limit.
std::string temporaryName() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t bits = generator();
    std::string name(kPrefix);
    for (std::size_t i = 0; i < kNameDigits; ++i, bits >>= 4) name += kDigits[bits & 0xF];
    return name.append(kSuffix);
}

bool isTemporaryName(const std::string& name) {
    if (name.size() != kPrefix.size() + kNameDigits + kSuffix.size()) return false;
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
    return std::all_of(name.begin() + kPrefix.size(), name.end() - kSuffix.size(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

int removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return 0;
    const auto now = std::filesystem::file_time_type::clock::now();
    int removed = 0;
    for (const std::filesystem::directory_entry& entry : entries) {
        // A link or a folder of that name is not one of ours.
        const bool ours = isTemporaryName(entry.path().filename().string()) && entry.is_regular_file(error) &&
                          !entry.is_symlink(error);
        if (!ours) continue;
        const auto written = entry.last_write_time(error);
        if (error || now - written < kStaleAfter) continue;
        if (std::filesystem::remove(entry.path(), error)) ++removed;
    }
    return removed;
}

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    for (int attempt = 0; attempt < kNameAttempts && m_descriptor < 0; ++attempt) {
        m_temporary = m_target.parent_path() / temporaryName();
        // O_EXCL: a name that exists, whoever made it, is never opened or later removed.
        m_descriptor = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && errno != EEXIST) break;
    }
}

AtomicFile::~AtomicFile() {
    // Only a temporary file this object created is ours to remove.
    if (m_committed || m_descriptor < 0) return;
    ::close(m_descriptor);
    std::error_code ignored;
    std::filesystem::remove(m_temporary, ignored);
}

void AtomicFile::write(std::string_view bytes) {
    while (!bytes.empty() && m_descriptor >= 0 && !m_writeFailed) {
        const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno != EINTR) {
                m_writeFailed = true;
                m_writeError = errno;
            }
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

AtomicFile::Result AtomicFile::commit() {
    if (m_descriptor < 0) return Result::OpenFailed;
    // From here on the temporary file is removed on every failure, so the descriptor is done.
    const bool closed = ::close(std::exchange(m_descriptor, -1)) == 0;
    if (!closed && m_writeError == 0) m_writeError = errno;
    std::error_code error;
    if (m_writeFailed || !closed) {
        std::filesystem::remove(m_temporary, error);
        return Result::WriteFailed;
    }
    std::filesystem::rename(m_temporary, m_target, error);
    if (error) {
        std::filesystem::remove(m_temporary, error);
        return Result::RenameFailed;
    }
    m_committed = true;
    return Result::Committed;
}

AtomicFile::Result writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    AtomicFile file(target);
    if (!file.isOpen()) return AtomicFile::Result::OpenFailed;
    file.write(bytes);
    return file.commit();
}
