/*
 * Gives a test a private current folder and helpers that read, write and list files byte for byte.
 * Relative paths passed to the helpers resolve in that folder while the object lives. The working
 * folder belongs to the whole process, so nested objects must end in reverse order.
 */
#include "support/working_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

ScopedWorkingFolder::ScopedWorkingFolder() : m_previous(std::filesystem::current_path()) {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the folder already exists, so a taken name leads to
    // another random number.
    do {
        m_path = base / ("lampwright-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(m_path));
    std::filesystem::current_path(m_path);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    // Errors go into a code, since an exception leaving a destructor would end the process.
    std::error_code ignored;
    // The process leaves the folder first, because some systems refuse to remove a current folder.
    std::filesystem::current_path(m_previous, ignored);
    // Restores the owner's rights in case a test took them away, which could stop the removal.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    // A bare name such as "course.dat" has no parent to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
