/*
 * Finds an embedded asset by binary search over the sorted table and unpacks it into a new string,
 * and separately maps a path's extension to a MIME type. Damaged data gives the same empty result
 * as an absent key, so a caller cannot tell the two apart.
 */
#include "shell/assets/asset_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include <brotli/decode.h>

namespace vantrel::shell {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Streams the whole input through the decoder; empty when the data is not one complete,
// valid Brotli stream.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> compressed) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;

    std::string out;
    std::array<unsigned char, 64 * 1024> chunk{};
    // The decoder advances these two as it consumes input, so they live outside the loop and carry
    // the position from one call to the next.
    size_t available_in = compressed.size();
    const uint8_t* next_in = compressed.data();
    for (;;) {
        // The output window starts afresh in each round: 150 KiB of content arrives as 64, 64 and
        // 22 KiB.
        size_t available_out = chunk.size();
        uint8_t* next_out = chunk.data();
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Appended before the result is examined, because the call that reports success can also
        // deliver the last bytes.
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (available_in != 0) return std::nullopt;  // bytes after the stream's end
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

std::string lower_ascii(std::string_view text) {
    std::string lowered(text);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which bytes above 127 become where char is signed.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

}  // namespace

std::optional<std::string> AssetTable::find(std::string_view key) const {
    const auto found = std::ranges::lower_bound(assets_, key, {}, &EmbeddedAsset::key);
    // lower_bound stops at the first key not less than the one sought: with "/a.js" and "/c.js"
    // stored, "/b.js" lands on "/c.js" and has to be rejected here.
    if (found == assets_.end() || found->key != key) return std::nullopt;
    return brotli_decompress(found->brotli);
}

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"css", "text/css"},
        {"gif", "image/gif"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"ico", "image/x-icon"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"js", "text/javascript"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"mjs", "text/javascript"},
        {"otf", "font/otf"},
        {"png", "image/png"},
        {"svg", "image/svg+xml"},
        {"ttf", "font/ttf"},
        {"txt", "text/plain"},
        {"wasm", "application/wasm"},
        {"webmanifest", "application/manifest+json"},
        {"webp", "image/webp"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"xml", "application/xml"},
    };
    constexpr std::string_view fallback = "application/octet-stream";

    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
    // Cutting off the folders first keeps a dot in "/v1.2/readme" from counting as an extension.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    // A leading dot starts a hidden file's name, not an extension: ".json" gets the fallback,
    // while "app.min.js" is typed by its last part, "js".
    if (dot == std::string_view::npos || dot == 0) return fallback;
    const std::string extension = lower_ascii(name.substr(dot + 1));
    for (const auto& [known, type] : kTypes)
        if (known == extension) return type;
    return fallback;
}

}  // namespace vantrel::shell
