/*
 * Compresses a whole buffer to gzip with a single deflate call.
 */
#include "web/Gzip.h"

#include <zlib.h>

namespace tw::server::web {

std::optional<std::string> gzipCompress(std::string_view data) {
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer rather than a bare zlib stream.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    // deflateBound needs the initialised stream, and a buffer of this size lets one Z_FINISH call
    // complete.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const auto written = z.total_out;
    deflateEnd(&z);
    // Z_OK here would mean that output is still pending, so only Z_STREAM_END counts as success.
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(written);
    return out;
}

}  // namespace tw::server::web
