#include "api/screen/wrap_field.h"

#include <algorithm>

namespace tuiostrel {

std::vector<FieldSegment> wrap_field(const InputField& field) {
    std::vector<FieldSegment> segments;
    std::uint32_t left = field.length;
    const std::uint32_t width = field.screen_width;
    std::uint16_t x = field.x;
    std::uint16_t y = field.y;
    bool first = true;
    while (left > 0) {
        // Cells from column x to the screen width (the drawing always puts one character in
        // column 1 of a continuation row, even on a screen of width 0).
        std::uint32_t room = width + 1 > x ? width + 1 - x : 0;
        if (!first) room = std::max<std::uint32_t>(room, 1);
        const auto n = static_cast<std::uint16_t>(std::min(room, left));
        segments.push_back({x, y, n});
        left -= n;
        x = 1;
        y = static_cast<std::uint16_t>(y + 1);
        first = false;
    }
    return segments;
}

}  // namespace tuiostrel
