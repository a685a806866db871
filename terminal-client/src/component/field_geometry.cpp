/*
 * Converts between screen cells and character positions by walking a field's segments in order and
 * adding up their lengths. position_in_field and cell_of_position undo each other for cells inside
 * a segment, provided the field has one segment per row.
 */
#include "component/field_geometry.h"

#include <algorithm>

#include "api/screen/wrap_field.h"

namespace tuiostrel {

std::optional<std::size_t> field_at(const std::vector<InputField>& fields, Position cell) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto segments = wrap_field(fields[i]);
        if (std::ranges::any_of(segments, [&](const FieldSegment& s) { return segment_contains(s, cell.x, cell.y); }))
            return i;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> position_in_field(const std::vector<FieldSegment>& segments, Position cell) {
    std::uint16_t before = 0;
    for (const FieldSegment& segment : segments) {
        // With 5 cells on row 1 and the rest from column 1 of row 2, cell (3, 2) gives 3 + 5 - 1 =
        // 7.
        if (segment.y == cell.y) return static_cast<std::uint16_t>(cell.x + before - segment.x);
        before = static_cast<std::uint16_t>(before + segment.length);
    }
    return std::nullopt;
}

std::optional<Position> cell_of_position(const std::vector<FieldSegment>& segments, long position) {
    long rest = std::max(position, 0L);
    for (const FieldSegment& segment : segments) {
        // The comparison is strict, so a position equal to the segment's length moves on to the
        // start of the next segment.
        if (segment.length > rest) return Position{static_cast<std::uint16_t>(segment.x + rest), segment.y};
        rest -= segment.length;
    }
    return std::nullopt;
}

}  // namespace tuiostrel
