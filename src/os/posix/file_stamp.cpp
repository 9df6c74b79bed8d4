#include "os/file_stamp.h"

#include <sys/stat.h>

namespace os {

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileStamp{status.st_size,
                     {status.st_mtim.tv_sec, status.st_mtim.tv_nsec},
                     {status.st_ctim.tv_sec, status.st_ctim.tv_nsec},
                     status.st_ino,
                     status.st_dev};
}

// The kernel's link to the running program's executable stands for the file the program was
// started from, whatever now stands at its path.
std::optional<FileStamp> runningProgramStamp() {
    return fileStamp("/proc/self/exe");
}

}  // namespace os
