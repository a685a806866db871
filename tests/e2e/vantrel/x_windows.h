// The top-level windows of the test's X display ($DISPLAY), looked at and asked to close the
// way a window manager would. The test desktops run no window manager, so every top-level
// window is a child of the root window.
#pragma once

#include <string_view>

namespace vantrel::e2e {

// True when a top-level window of exactly this title is mapped and viewable.
bool window_viewable(std::string_view title);
// True when a top-level window of exactly this title exists, shown or hidden.
bool window_exists(std::string_view title);

// What a window manager sends when the user clicks a window's close button: WM_DELETE_WINDOW,
// to every top-level window of exactly this title. False when there was none.
bool request_window_close(std::string_view title);

}  // namespace vantrel::e2e
