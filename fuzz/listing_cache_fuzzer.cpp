// The clear status's kept listings as read back: the key, then whatever the input holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/byte_record.h"
#include "fuzz_support.h"
#include "side_reports/listing_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    freshWorkingFolder();
    InputReader input(data, size);
    std::string bytes;
    appendText(bytes, "key");
    bytes += input.rest();
    writeFile("kept.cache", bytes);
    readListingCache("kept.cache", "key");
    return 0;
}
