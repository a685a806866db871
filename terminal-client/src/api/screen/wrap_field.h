// The rows an input field covers: it runs from its column to the screen width, then continues
// in column 1 of the next row.
#pragma once

#include <vector>

#include "api/app.h"

namespace tuiostrel {

// One segment per row, first row first; none for a field of length 0. A field that starts in
// column width + 1 or further right gets a first segment of length 0 and continues in column 1 of
// the next row, as the field drawing does. With a screen width of 0 the continuation rows hold one
// cell each, again as the drawing does.
[[nodiscard]] std::vector<FieldSegment> wrap_field(const InputField& field);

// True when the segment covers the cell (x, y).
[[nodiscard]] inline bool segment_contains(const FieldSegment& segment, std::uint32_t x, std::uint32_t y) {
    return segment.y == y && segment.x <= x && x < std::uint32_t{segment.x} + segment.length;
}

}  // namespace tuiostrel
