// The C++ that a program compiles in for its embedded assets: a sorted EmbeddedAsset array and
// one accessor function, `const vantrel::shell::AssetTable& <symbol>();`.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::shell::embed {

struct CompressedAsset {
    std::string key;
    std::vector<unsigned char> brotli;
};

// True for a plain C++ identifier, the only kind of name the accessor may have.
bool is_identifier(std::string_view name);

// `assets` must already be sorted by key.
std::string table_source(std::span<const CompressedAsset> assets, std::string_view symbol,
                         std::string_view header_name);
std::string table_header(std::string_view symbol);

// `text` as a C++ string literal, every byte outside printable ASCII escaped.
std::string string_literal(std::string_view text);

}  // namespace vantrel::shell::embed
