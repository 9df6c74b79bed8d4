#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh temporary folder that is the process's working folder while the object lives; the
// program keeps its own files (log, settings, caches, pages) in the working folder.
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder();
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

// Whole file as bytes; "" when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

// The names of the entries directly in `folder`, sorted: proves that no stray file was left.
std::vector<std::string> filesIn(const std::filesystem::path& folder);
