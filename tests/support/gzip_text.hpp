// gzip members made in memory, for the tests of compressed FASTA input.
#ifndef VELMOR_TESTS_GZIP_TEXT_HPP
#define VELMOR_TESTS_GZIP_TEXT_HPP

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace velmor_test {

// One complete gzip member holding text.
inline std::string Gzip(const std::string& text) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&zs, text.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
    return out;
}

}  // namespace velmor_test

#endif
