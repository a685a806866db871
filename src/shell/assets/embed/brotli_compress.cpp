/*
 * Compresses a byte string in one call, into a buffer sized for the worst case and then cut to the
 * length written.
 */
#include "shell/assets/embed/brotli_compress.h"

#include <algorithm>

#include <brotli/encode.h>

namespace vantrel::shell::embed {

ErrorOr<std::vector<unsigned char>> brotli_compress(std::string_view bytes) {
    // The bound is 0 when it would overflow size_t; the minimum of 64 keeps the buffer from being
    // empty.
    size_t size = std::max<size_t>(BrotliEncoderMaxCompressedSize(bytes.size()), 64);
    std::vector<unsigned char> out(size);
    const bool ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                                          bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()),
                                          &size, out.data()) == BROTLI_TRUE;
    if (!ok) return make_error("Brotli compression failed");
    out.resize(size);
    return out;
}

}  // namespace vantrel::shell::embed
