#pragma once

#include <string>
#include <string_view>

// gzip (RFC 1952) of `bytes`, as beatoraja writes its ".bmt" table files. The program only ever
// reads such files; the demo data, the tests, the benchmarks and the fuzzers write them with this.
// Throws std::runtime_error when zlib fails.
std::string gzipBytes(std::string_view bytes);
