// The main window's size and zoom: the reference layout of the server's web application is
// 1800 x 1020 and is fitted to the webview in both directions; at a scale factor of exactly 1
// it is never enlarged.
#pragma once

#include <cstdint>
#include <optional>

namespace vantrel::client {

// A new size of the main window's webview, in physical pixels.
struct SizeConfig {
    double width = 0;
    double height = 0;
};

inline constexpr SizeConfig reference_layout{1800, 1020};

// The zoom that fits `reference` into `size` at the scale factor `scale`; nothing when it would
// not be greater than 0 (a zero width or height).
std::optional<double> fit_zoom(SizeConfig size, double scale, SizeConfig reference = reference_layout);

struct MonitorSize {
    std::uint32_t width = 0;  // physical pixels
    std::uint32_t height = 0;
};

// Where the main window starts: at most 1920 x 1010 points of the
// monitor, centred when it fits. On a monitor less than 70 points tall the width is the
// monitor's and the height, 0 by the Part, is one pixel; the window goes to (-10, -3). Without a
// monitor, or with one of no size, there is no size (the window keeps its configured size and
// no zoom is set from it, never 0 x 0) and the window goes to (-10, -3).
struct InitialPlacement {
    std::optional<MonitorSize> size;  // the inner size to set, physical pixels
    bool centred = false;             // otherwise placed at (-10, -3)
};

InitialPlacement initial_placement(std::optional<MonitorSize> monitor, double scale);

}  // namespace vantrel::client
