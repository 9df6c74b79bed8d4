/*
 * Reads a file whole under a size limit and turns each way of failing into an outcome instead of
 * an exception for the caller to handle. The checks are made on the file already opened, so what
 * is checked is what is read, even if the path changes meanwhile.
 */
#include "base/whole_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "os/file.h"

namespace {

WholeFile refused(std::string reason) { return {WholeFile::Refused, {}, std::move(reason), {}}; }

WholeFile readFailure(const std::error_code& error) {
    return refused("ファイルを読み込めませんでした: " + error.message());
}

WholeFile tooLarge(std::size_t maxBytes) {
    // 16 << 20 bytes is shown as 16 MB; a limit under 1 << 20 would come out as 0 and is shown in
    // bytes.
    const std::size_t megabytes = maxBytes >> 20;
    return refused(megabytes > 0 ? "大きすぎるため読み込みません(上限 " + std::to_string(megabytes) + " MB)"
                                 : "大きすぎるため読み込みません(上限 " + std::to_string(maxBytes) + " バイト)");
}

// Reads until the end of the file, refusing more than `maxBytes` even when the file grows while
// it is read.
WholeFile readAll(os::File& input, std::size_t expectedSize, std::size_t maxBytes) {
    WholeFile file{WholeFile::Read, {}, {}, {}};
    file.bytes.reserve(expectedSize);
    std::array<char, 65536> chunk;
    while (true) {
        std::error_code error;
        const std::size_t count = input.read(chunk, error);
        if (error) return readFailure(error);
        if (count == 0) return file;
        // Tested before appending, so `bytes` never holds more than the limit.
        if (file.bytes.size() + count > maxBytes) return tooLarge(maxBytes);
        file.bytes.append(chunk.data(), count);
    }
}

}  // namespace

WholeFile readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Cleared so that an error left by an earlier call is not taken for this one's; a failed open
    // that sets none is reported as ENOENT.
    errno = 0;
    os::File file = os::File::openForReading(path);
    if (!file.isOpen()) return {WholeFile::NotOpened, {}, {}, {errno != 0 ? errno : ENOENT, std::generic_category()}};
    std::error_code error;
    const std::optional<os::OpenFileStatus> status = file.status(error);
    if (!status) return readFailure(error);
    if (!status->regular) return refused(kNotRegularFileReason);
    // Must come before readAll, which reserves memory for the reported size.
    if (status->size > maxBytes) return tooLarge(maxBytes);
    return readAll(file, static_cast<std::size_t>(status->size), maxBytes);
}

std::string notRegularFileReason(const std::filesystem::path& path) {
    const os::File file = os::File::openForReading(path);
    if (!file.isOpen()) return "";
    std::error_code error;
    const std::optional<os::OpenFileStatus> status = file.status(error);
    return status && !status->regular ? kNotRegularFileReason : "";
}
