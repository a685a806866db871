// Web assets compiled into a program, Brotli-compressed, looked up by their path from the
// front-end root ("/index.html"). Each lookup decompresses a fresh copy.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel::shell {

struct EmbeddedAsset {
    std::string_view key;  // "/assets/index-XXXXXXXX.js"
    std::span<const unsigned char> brotli;
};

class AssetTable {
public:
    // `assets` must be sorted by key (the generator emits them so) and outlive the table.
    explicit constexpr AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

    // The decompressed bytes of an exact, case-sensitive match; empty when absent.
    [[nodiscard]] std::optional<std::string> find(std::string_view key) const;
    [[nodiscard]] std::span<const EmbeddedAsset> entries() const { return assets_; }

private:
    std::span<const EmbeddedAsset> assets_;
};

// The MIME type a response carries for a path, from its extension ("text/html",
// "text/javascript", "text/css", "font/ttf", "image/svg+xml", ...; else
// "application/octet-stream").
[[nodiscard]] std::string_view mime_type_for(std::string_view path);

}  // namespace vantrel::shell
