// The script that keeps a page's preloaded style sheets working in views that act on no preload
// link (view_settings.h). A common loader writes
//     <link rel="preload" as="style" href="x.css" onload="this.rel='stylesheet'">
// and waits for the preload's "load" event to apply the style sheet. In every frame, the script
// loads each such link of the page's document as a style sheet that applies to no media (a
// style load like any other, which the page could make itself), then gives the link the "load"
// or "error" event that the preload would have had. It runs in a world of its own, apart from
// the page's scripts; only links in the document are seen, never a "Link:" header.
#pragma once

#include <string_view>

namespace vantrel::shell::detail {

// The name of the script world it runs in.
inline constexpr std::string_view preload_style_world = "vantrel-preload-styles";

std::string_view preload_style_script();

}  // namespace vantrel::shell::detail
