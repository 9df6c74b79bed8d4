/*
 * Compresses the whole input with a single deflate call into a buffer sized for the worst case,
 * then cuts that buffer to the length really produced, so no loop for further output is needed.
 */
#include "gzip/gzip_bytes.h"

#include <memory>
#include <stdexcept>

#include <zlib.h>

namespace {

struct DeflateEnd {
    void operator()(z_stream* stream) const { deflateEnd(stream); }
};

// windowBits 15 + 16 asks zlib for a gzip header and trailer instead of a zlib one.
constexpr int kGzipWindowBits = 31;
constexpr int kMemoryLevel = 8;

}  // namespace

std::string gzipBytes(std::string_view bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // Takes over only once deflateInit2 has succeeded, and from then on frees zlib's state on
    // return and on a throw alike.
    const std::unique_ptr<z_stream, DeflateEnd> ending(&stream);
    std::string output(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    output.resize(stream.total_out);
    return output;
}
