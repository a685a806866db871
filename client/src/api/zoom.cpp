#include "api/zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel::client {
namespace {

// Truncated toward zero, saturating at the limits of a signed 32-bit integer.
std::int64_t truncate_to_i32(double value) {
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, low, high)));
}

std::uint32_t to_u32(double value) {
    constexpr double high = std::numeric_limits<std::uint32_t>::max();
    if (std::isnan(value)) return 0;
    return static_cast<std::uint32_t>(std::clamp(value, 0.0, high));
}

}  // namespace

std::optional<double> fit_zoom(SizeConfig size, double scale, SizeConfig reference) {
    double fit = std::min(size.width / reference.width, size.height / reference.height);
    if (scale == 1.0) fit = std::min(1.0, fit);
    const double zoom = fit * (1.0 / scale);
    if (!(zoom > 0)) return std::nullopt;
    return zoom;
}

InitialPlacement initial_placement(std::optional<MonitorSize> monitor, double scale) {
    if (!monitor) return {};
    const double monitor_width = monitor->width;
    const double monitor_height = monitor->height;
    const double width = std::min(monitor_width, 1920 * scale);
    const std::int64_t height = truncate_to_i32(std::min(monitor_height, 1080 * scale) - 70 * scale);
    const std::uint32_t set_width = to_u32(std::round(width));
    const std::uint32_t set_height = height < 0 ? 0 : static_cast<std::uint32_t>(height);
    // A monitor of no size gives nothing to fit: the configured size stays, never 0 x 0.
    if (set_width == 0 && set_height == 0) return {};
    InitialPlacement placement;
    // A monitor less than 70 points tall leaves no height: one pixel, never 0.
    placement.size = MonitorSize{std::max<std::uint32_t>(set_width, 1), std::max<std::uint32_t>(set_height, 1)};
    // A negative height, taken as unsigned, is larger than any monitor: not centred.
    const std::uint64_t height_as_unsigned = static_cast<std::uint32_t>(static_cast<std::int32_t>(height));
    placement.centred = monitor->width >= to_u32(std::trunc(width)) && monitor->height > height_as_unsigned;
    return placement;
}

}  // namespace vantrel::client
