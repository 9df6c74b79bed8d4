// The ".bmt" table reader: the table search's name and courses, level matching's folders and the
// clear status's levels, charts and courses.
// The first byte chooses the input's form: even, the file's bytes as they are (exercising the
// gzip decoder); odd, JSON text that is compressed first, so that mutations reach the parser.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gzip/gzip_bytes.h"
#include "tables/table_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const bool json = (input.byte() & 1) != 0;
    const std::string_view rest = input.rest();
    const std::string fileBytes = json ? gzipBytes(rest) : std::string(rest);
    std::vector<CourseEntry> courses;
    try {
        readTableNameAndCourses(fileBytes, courses);
    } catch (const std::runtime_error&) {
    }
    try {
        readLevelMap(fileBytes);
    } catch (const std::runtime_error&) {
    }
    try {
        readTableListing(fileBytes);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
