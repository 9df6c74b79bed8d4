/*
 * Wraps file system queries so that their errors come back as a plain answer, a Failure or a
 * UserError; existsOrThrow builds on testedExistence and passes its message on.
 */
#include "base/file_checks.h"

#include <system_error>

#include "base/user_error.h"
#include "os/utf8_path.h"

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

Expected<bool> testedExistence(const std::filesystem::path& path) {
    std::error_code error;
    const bool found = std::filesystem::exists(path, error);
    // A path that is merely missing leaves `error` clear and returns false below as a value.
    if (error) {
        return Failure{error, "ファイルまたはフォルダがあるかどうかを確認できませんでした。\n" + os::utf8FromPath(path) +
                                  "\n(" + error.message() + ")"};
    }
    return found;
}

bool existsOrThrow(const std::filesystem::path& path) {
    const Expected<bool> found = testedExistence(path);
    // `!found` asks whether the test failed, not whether the path is missing; that answer is
    // `*found`.
    if (!found) throw UserError(found.failure().detail);
    return *found;
}

std::filesystem::path absolutePathOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}
