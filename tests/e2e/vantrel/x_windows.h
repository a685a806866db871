// The top-level windows of the test's X display ($DISPLAY), looked at and asked to close the
// way a window manager would, and the pointer moved and pressed as the user's would be (XTest).
// Most test desktops run no window manager; where one runs, the windows are found in its frames.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::e2e {

// True when a top-level window of exactly this title is mapped and viewable.
bool window_viewable(std::string_view title);
// True when a top-level window of exactly this title exists, shown or hidden.
bool window_exists(std::string_view title);

// What a window manager sends when the user clicks a window's close button: WM_DELETE_WINDOW,
// to every top-level window of exactly this title. False when there was none.
bool request_window_close(std::string_view title);

// Where a mapped window of exactly this title stands on the screen, and its size.
struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
std::optional<WindowBox> window_box(std::string_view title);

// The width and height of each image of the window's _NET_WM_ICON; empty when it has none.
std::vector<std::pair<long, long>> window_icon_sizes(std::string_view title);

// True when a window manager has announced itself on the display (_NET_SUPPORTING_WM_CHECK).
bool window_manager_running();

// The pointer moved to a point of the screen, and its primary button pressed or released there.
bool move_pointer(int x, int y);
bool press_pointer(bool down);

}  // namespace vantrel::e2e
