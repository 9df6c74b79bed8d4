// The floor of the table work of a report, for scripts/benchmark.sh: reads, inflates and parses
// every ".bmt" file given and walks its folders' song MD5s, with zlib and simdjson alone.
//   table_decode_floor FILE...
// Prints the number of MD5s seen, so that the work cannot be left out.

#include <zlib.h>

#include <simdjson.h>

#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

std::string inflated(const std::string& compressed) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string text;
    char chunk[1 << 16];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        text.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    return text;
}

std::size_t md5Count(simdjson::dom::parser& parser, const std::string& text) {
    simdjson::dom::element root;
    if (parser.parse(text).get(root)) return 0;
    simdjson::dom::array folders;
    if (root["folder"].get(folders)) return 0;
    std::size_t count = 0;
    for (simdjson::dom::element folder : folders) {
        simdjson::dom::array songs;
        if (folder["songs"].get(songs)) continue;
        for (simdjson::dom::element song : songs) {
            std::string_view md5;
            if (!song["md5"].get(md5)) ++count;
        }
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    simdjson::dom::parser parser;
    std::size_t total = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        total += md5Count(parser, inflated(bytes));
    }
    std::cout << total << "\n";
    return 0;
}
