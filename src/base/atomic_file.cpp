#include "base/atomic_file.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "os/utf8_path.h"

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
        const bool ours = isTemporaryName(os::utf8FromPath(entry.path().filename())) &&
                          entry.is_regular_file(error) && !entry.is_symlink(error);
        if (!ours) continue;
        const auto written = entry.last_write_time(error);
        if (error || now - written < kStaleAfter) continue;
        if (std::filesystem::remove(entry.path(), error)) ++removed;
    }
    return removed;
}

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    for (int attempt = 0; attempt < kNameAttempts && !m_file.isOpen(); ++attempt) {
        m_temporary = m_target.parent_path() / os::pathFromUtf8(temporaryName());
        std::error_code error;
        m_file = os::File::createNew(m_temporary, error);
        if (!m_file.isOpen() && error != std::errc::file_exists) break;
    }
}

AtomicFile::~AtomicFile() {
    // Only a temporary file this object created and did not commit is ours to remove; a commit
    // closes the file whatever its outcome.
    if (!m_file.isOpen()) return;
    std::error_code ignored;
    m_file.close(ignored);
    std::filesystem::remove(m_temporary, ignored);
}

void AtomicFile::write(std::string_view bytes) {
    if (m_file.isOpen() && !m_writeError) m_file.write(bytes, m_writeError);
}

AtomicFile::Result AtomicFile::commit() {
    if (!m_file.isOpen()) return Result::OpenFailed;
    // From here on the temporary file is removed on every failure, so the file is done.
    std::error_code closeError;
    m_file.close(closeError);
    if (!m_writeError) m_writeError = closeError;
    std::error_code error;
    if (m_writeError) {
        std::filesystem::remove(m_temporary, error);
        return Result::WriteFailed;
    }
    os::replaceFile(m_temporary, m_target, error);
    if (error) {
        std::filesystem::remove(m_temporary, error);
        return Result::RenameFailed;
    }
    return Result::Committed;
}

AtomicFile::Result writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    AtomicFile file(target);
    if (!file.isOpen()) return AtomicFile::Result::OpenFailed;
    file.write(bytes);
    return file.commit();
}
