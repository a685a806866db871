// Where the cursor is among the input fields: the field under it and its position in that field.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "api/app.h"

namespace tuiostrel {

// The index in `fields` of the first field (list order) with a segment that holds the cell.
[[nodiscard]] std::optional<std::size_t> field_at(const std::vector<InputField>& fields, Position cell);

// The character position of the cell in the field: the cell's column, plus the lengths of the
// segments before the first segment on the cell's row, minus that segment's column (16-bit
// arithmetic). None when no segment lies on the row.
[[nodiscard]] std::optional<std::uint16_t> position_in_field(const std::vector<FieldSegment>& segments, Position cell);

// The cell of character position `position` (a negative one counts as 0); none past the last
// segment.
[[nodiscard]] std::optional<Position> cell_of_position(const std::vector<FieldSegment>& segments, long position);

}  // namespace tuiostrel
