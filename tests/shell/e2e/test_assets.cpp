/*
 * Compresses each given file with Brotli into `compressed_`, then puts pointers to those bytes in
 * `entries_` and builds the table over that list, so the steps must keep this order.
 */
#include "shell/e2e/test_assets.h"

#include <brotli/encode.h>

#include <cstdlib>

namespace vantrel::shell::testing_support {

TestAssets::TestAssets(const std::map<std::string, std::string>& files) {
    for (const auto& [key, bytes] : files) {
        std::basic_string<unsigned char> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, 0);
        // Goes into the encoder as the buffer's capacity and comes back as the compressed length.
        std::size_t size = out.size();
        if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                   reinterpret_cast<const uint8_t*>(bytes.data()), &size, out.data())) {
            std::abort();
        }
        out.resize(size);
        compressed_.emplace(key, std::move(out));
    }
    // std::map keeps the keys sorted, as the table requires.
    for (const auto& [key, bytes] : compressed_) entries_.push_back({key, {bytes.data(), bytes.size()}});
    table_ = std::make_unique<AssetTable>(std::span<const EmbeddedAsset>(entries_));
}

}  // namespace vantrel::shell::testing_support
