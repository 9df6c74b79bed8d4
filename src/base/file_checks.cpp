#include "base/file_checks.h"

#include <system_error>

#include "base/user_error.h"
#include "os/utf8_path.h"

bool existsOrThrow(const std::filesystem::path& path) {
    std::error_code error;
    const bool found = std::filesystem::exists(path, error);
    if (error) {
        throw UserError("ファイルまたはフォルダがあるかどうかを確認できませんでした。\n" +
                        os::utf8FromPath(path) + "\n(" + error.message() + ")");
    }
    return found;
}

std::filesystem::path absolutePathOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}
