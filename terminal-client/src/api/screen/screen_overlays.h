// What the drawing lays over the screen: the ruler, the selection (its copy and its highlight)
// and the cursor.
#pragma once

#include <span>
#include <string>

#include "api/app.h"
#include "term/buffer.h"

namespace tuiostrel {

// Every cell of the column gets the ruler line in green.
void draw_ruler_column(term::Buffer& frame, std::uint16_t column);

// Underlines the whole row: in white where a field with green text lies, else in green; blanks
// and the green text of fields take that colour too.
void draw_ruler_row(term::Buffer& frame, std::uint16_t row, std::span<const FieldSegment> field_cells);

// The rectangle between two corners, ends included.
struct CellRect {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t right = 0;
    std::uint16_t bottom = 0;
};
[[nodiscard]] CellRect rect_between(Position a, Position b);

// The symbols of the rectangle, row by row, rows joined with "\n". An empty cell and a "|" give a
// space; cells beyond the frame give nothing.
[[nodiscard]] std::string copy_text(const term::Buffer& frame, const CellRect& rect);

void highlight(term::Buffer& frame, const CellRect& rect);

// Insert mode: a block cursor (white background); otherwise an underline cursor.
void draw_cursor(term::Buffer& frame, Position cursor, bool insert_mode);

}  // namespace tuiostrel
