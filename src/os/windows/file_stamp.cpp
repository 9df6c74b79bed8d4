#include "os/file_stamp.h"

#include <windows.h>

#include "os/folders.h"

namespace os {

namespace {

// 100-nanosecond ticks from 1601-01-01 to 1970-01-01, both UTC.
constexpr std::int64_t kTicksBeforeEpoch = 116444736000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

FileTime fileTimeOf(std::int64_t ticks) {
    const std::int64_t sinceEpoch = ticks - kTicksBeforeEpoch;
    std::int64_t seconds = sinceEpoch / kTicksPerSecond;
    std::int64_t rest = sinceEpoch % kTicksPerSecond;
    if (rest < 0) {
        --seconds;
        rest += kTicksPerSecond;
    }
    return {seconds, rest * 100};
}

std::int64_t ticksOf(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Closes the handle it holds when it goes.
class OpenedForAttributes {
public:
    explicit OpenedForAttributes(const std::filesystem::path& path)
        : m_handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~OpenedForAttributes() {
        if (isOpen()) CloseHandle(m_handle);
    }
    OpenedForAttributes(const OpenedForAttributes&) = delete;
    OpenedForAttributes& operator=(const OpenedForAttributes&) = delete;

    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return m_handle; }

private:
    HANDLE m_handle;
};

}  // namespace

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    // Asked of the file itself: a link is followed, as a stat of the path does.
    const OpenedForAttributes file(path);
    if (!file.isOpen()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandle(file.handle(), &information) ||
        !GetFileInformationByHandleEx(file.handle(), FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(joined(information.nFileSizeHigh, information.nFileSizeLow)),
                     fileTimeOf(ticksOf(information.ftLastWriteTime)), fileTimeOf(times.ChangeTime.QuadPart),
                     joined(information.nFileIndexHigh, information.nFileIndexLow),
                     information.dwVolumeSerialNumber};
}

namespace {

// Windows keeps a running program's executable from being overwritten or deleted, but not from
// being renamed and another put in its place: the stamp is taken as the process starts, while the
// file at the executable's path is the one it was started from.
const std::optional<FileStamp> g_programAtStart = fileStamp(executablePath());

}  // namespace

std::optional<FileStamp> runningProgramStamp() {
    return g_programAtStart;
}

}  // namespace os
