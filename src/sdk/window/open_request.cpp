/*
 * Checks the entry, title and size of an open request on their own, without touching a service or
 * the shell, and hands back the cleaned value or a fixed text. An absent title or size is a
 * success holding an empty optional.
 */
#include "sdk/window/open_request.h"

#include "base/text/utf8.h"
#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window {

namespace {

constexpr std::size_t max_entry_bytes = 8192;
constexpr std::size_t max_title_bytes = 256;
constexpr double min_width = 200;
constexpr double min_height = 120;
constexpr double max_side = 10000;

}  // namespace

ErrorOr<std::string> checked_entry(std::string_view entry) {
    const std::string_view trimmed = text::trim(entry);
    // The limit counts the bytes before trimming: 8190 letters and 3 spaces make 8193 and fail.
    if (trimmed.empty() || entry.size() > max_entry_bytes) return make_error(std::string(texts::entry_size));
    return std::string(trimmed);
}

ErrorOr<std::optional<std::string>> checked_title(const std::optional<std::string>& title) {
    if (!title) return std::optional<std::string>{};
    if (title->size() > max_title_bytes) return make_error(std::string(texts::title_size));
    const std::string_view trimmed = text::trim(*title);
    // A title of nothing but whitespace counts as absent, so open falls back to the display name.
    if (trimmed.empty()) return std::optional<std::string>{};
    return std::optional<std::string>(trimmed);
}

ErrorOr<std::optional<WindowSize>> checked_size(std::optional<double> width, std::optional<double> height) {
    if (width.has_value() != height.has_value()) return make_error(std::string(texts::size_together));
    // Both are absent here, since the line above refused a lone one.
    if (!width) return std::optional<WindowSize>{};
    // Asks what must hold, so NaN, which fails every comparison, is refused too.
    const bool inside = *width >= min_width && *width <= max_side && *height >= min_height && *height <= max_side;
    if (!inside) return make_error(std::string(texts::size_range));
    return std::optional<WindowSize>(WindowSize{*width, *height});
}

}  // namespace vantrel::sdk::window
