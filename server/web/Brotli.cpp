/*
 * Compresses a buffer to brotli in one call, into a string allocated at the largest possible size.
 */
#include "web/Brotli.h"

#include <brotli/encode.h>

namespace tw::server::web {

std::optional<std::string> brotliCompress(std::string_view data, int quality) {
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    // Zero means the bound does not fit in size_t.
    if (size == 0) return std::nullopt;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const uint8_t*>(data.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        return std::nullopt;
    }
    // The encoder took `size` as the capacity and replaced it with the bytes written.
    out.resize(size);
    return out;
}

}  // namespace tw::server::web
