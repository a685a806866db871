/*
 * Maps a file name to a media type by looking up its lower-cased extension in a constant table
 * with a binary search. The table has to stay sorted by extension, which is checked at compile
 * time. The views returned point at string literals, so they stay valid for the whole run.
 */
#include "net/media_types.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace vantrel::net {

namespace {

// Sorted by extension (lower case) for the binary search below.
constexpr std::array<std::pair<std::string_view, std::string_view>, 63> kTypes{{
    {"7z", "application/x-7z-compressed"},
    {"avi", "video/x-msvideo"},
    {"bmp", "image/bmp"},
    {"c", "text/x-c"},
    {"cpp", "text/x-c"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"h", "text/x-c"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"ics", "text/calendar"},
    {"java", "text/x-java-source"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"log", "text/plain"},
    {"map", "text/plain"},
    {"md", "text/markdown"},
    {"mjs", "application/javascript"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"ogg", "audio/ogg"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"py", "text/x-python"},
    {"rtf", "application/rtf"},
    {"sh", "application/x-sh"},
    {"sql", "application/sql"},
    {"svg", "image/svg+xml"},
    {"tar", "application/x-tar"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"toml", "application/toml"},
    {"ts", "video/mp2t"},
    {"tsv", "text/tab-separated-values"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"webm", "video/webm"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xhtml", "application/xhtml+xml"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "text/xml"},
    {"yaml", "text/x-yaml"},
    {"yml", "text/x-yaml"},
    {"zip", "application/zip"},
}};
// An entry added out of order stops the build here instead of making lookups miss. The array's
// size must change with the entries too: too small a size does not compile, and too large a one
// leaves empty extensions after "zip", which fails this check.
static_assert(std::ranges::is_sorted(kTypes, {}, &decltype(kTypes)::value_type::first));

}  // namespace

std::string_view media_type_for_file_name(std::string_view file_name) {
    constexpr std::string_view kDefault = "application/octet-stream";
    // The extension follows the name's last dot, unless that dot starts the name (".profile").
    auto dot = file_name.rfind('.');
    // Names without an extension: "README" has no dot, ".profile" starts with its one dot, and
    // "notes." has nothing after it.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == file_name.size()) return kDefault;
    // "archive.tar.gz" gives "gz". The copy is needed because the view's characters cannot be
    // changed.
    std::string extension(file_name.substr(dot + 1));
    // Folds ASCII letters without the locale: 'P' (80) becomes 'p' (112), and bytes outside A to Z
    // stay as they are.
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    auto it = std::ranges::lower_bound(kTypes, std::string_view(extension), {}, &decltype(kTypes)::value_type::first);
    // lower_bound gives the first entry that is not less than the extension, so "jpe" lands on
    // "jpeg" and must be compared; an extension after "zip" gives end(), which must not be
    // dereferenced.
    if (it != kTypes.end() && it->first == extension) return it->second;
    return kDefault;
}

}  // namespace vantrel::net
