// The ".bmt" table reader: the table search's name and courses, and level matching's folders.
// The first byte chooses the input's form: even, the file's bytes as they are (exercising the
// gzip decoder); odd, JSON text that is compressed first, so that mutations reach the parser.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz_support.h"
#include "tables/table_files.h"

namespace {

std::string gzip(std::string_view text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string output(deflateBound(&stream, static_cast<uLong>(text.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    const bool json = (input.byte() & 1) != 0;
    const std::string_view rest = input.rest();
    const std::string fileBytes = json ? gzip(rest) : std::string(rest);
    std::vector<CourseEntry> courses;
    try {
        readTableNameAndCourses(fileBytes, courses);
    } catch (const std::runtime_error&) {
    }
    try {
        readLevelMap(fileBytes);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
