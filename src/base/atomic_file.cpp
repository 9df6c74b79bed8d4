#include "base/atomic_file.h"

#include <system_error>
#include <utility>

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    m_temporary = m_target;
    m_temporary += ".tmp";
    m_stream.open(m_temporary, std::ios::out | std::ios::binary | std::ios::trunc);
    m_opened = m_stream.is_open();
}

AtomicFile::~AtomicFile() {
    // Only a temporary file this object created is ours to remove.
    if (m_committed || !m_opened) return;
    if (m_stream.is_open()) m_stream.close();
    std::error_code ignored;
    std::filesystem::remove(m_temporary, ignored);
}

void AtomicFile::write(std::string_view bytes) {
    m_stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

AtomicFile::Result AtomicFile::commit() {
    if (!m_stream.is_open()) return Result::OpenFailed;
    m_stream.flush();
    const bool written = m_stream.good();
    m_stream.close();
    if (!written || m_stream.fail()) return Result::WriteFailed;
    std::error_code error;
    std::filesystem::rename(m_temporary, m_target, error);
    if (error) return Result::RenameFailed;
    m_committed = true;
    return Result::Committed;
}

AtomicFile::Result writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    AtomicFile file(target);
    if (!file.isOpen()) return AtomicFile::Result::OpenFailed;
    file.write(bytes);
    return file.commit();
}
