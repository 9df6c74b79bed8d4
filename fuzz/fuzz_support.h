#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What every fuzz target shares: the program's log lines and message boxes go nowhere (they
// would drown the fuzzer's own output; LLVMFuzzerInitialize, defined with these helpers, sees
// to that), and its files live in a working folder of the target's own that each input starts
// empty.

// Empties the target's working folder (created under TMPDIR on first use) and makes it the
// process's working folder.
void freshWorkingFolder();

// Reads an input from the front: bytes, numbers and texts, with zeros once it is used up.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    bool empty() const { return m_rest.empty(); }
    std::uint8_t byte();
    std::string_view bytes(std::size_t count);
    std::string_view rest();

private:
    std::string_view m_rest;
};

void writeFile(const std::filesystem::path& path, std::string_view bytes);
