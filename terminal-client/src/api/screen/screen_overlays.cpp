/*
 * Restyles cells of a frame that already holds its text, and reads the selected text back out of
 * it. The ruler and the cursor choose their colours from what a cell contains at that moment, so
 * the screen text has to be drawn before them and the order of the overlays affects the result.
 * Positions outside the frame are skipped, so callers may pass coordinates larger than the
 * terminal.
 */
#include "api/screen/screen_overlays.h"

#include <algorithm>

#include "api/screen/cell_writing.h"
#include "api/screen/wrap_field.h"
#include "ffw/palette.h"

namespace tuiostrel {

using palette::kGreen;
using palette::kWhite;

void draw_ruler_column(term::Buffer& frame, std::uint16_t column) {
    if (column >= frame.width()) return;
    for (std::uint16_t y = 0; y < frame.height(); ++y) {
        term::Cell& cell = frame.at(column, y);
        cell.symbol = std::string(kRulerSymbol);
        cell.fg = kGreen;
    }
}

void draw_ruler_row(term::Buffer& frame, std::uint16_t row, std::span<const FieldSegment> field_cells) {
    if (row >= frame.height()) return;
    for (std::uint16_t x = 0; x < frame.width(); ++x) {
        term::Cell& cell = frame.at(x, row);
        const bool in_field = std::ranges::any_of(
            field_cells, [&](const FieldSegment& segment) { return segment_contains(segment, x, row); });
        const bool green_field_text = in_field && cell.fg == kGreen;
        const term::Rgb colour = green_field_text ? kWhite : kGreen;
        // Other visible text keeps its own colour: a white letter outside a field stays white and
        // just gets a green underline.
        if (green_field_text || cell.visible_symbol() == " ") cell.fg = colour;
        cell.underline_color = colour;
        cell.modifier = static_cast<std::uint8_t>(cell.modifier | term::kUnderlined);
    }
}

CellRect rect_between(Position a, Position b) {
    // Sorts each axis on its own, so the corners may come in any order: (9, 2) and (4, 6) give
    // left 4, top 2, right 9, bottom 6.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::string copy_text(const term::Buffer& frame, const CellRect& rect) {
    std::string text;
    // The counters are 32 bits wide because a 16-bit one could never exceed a bottom or right of
    // 65535, and the loop would not end.
    for (std::uint32_t y = rect.top; y <= rect.bottom; ++y) {
        if (y != rect.top) text += '\n';
        for (std::uint32_t x = rect.left; x <= rect.right; ++x) {
            if (!frame.contains(x, y)) continue;
            const std::string_view symbol =
                frame.at(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)).visible_symbol();
            text += symbol == "|" ? std::string_view(" ") : symbol;
        }
    }
    return text;
}

void highlight(term::Buffer& frame, const CellRect& rect) {
    for (std::uint32_t y = rect.top; y <= rect.bottom; ++y) {
        for (std::uint32_t x = rect.left; x <= rect.right; ++x) {
            if (frame.contains(x, y))
                frame.at(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)).bg = palette::kSelectionBlue;
        }
    }
}

void draw_cursor(term::Buffer& frame, Position cursor, bool insert_mode) {
    if (!frame.contains(cursor.x, cursor.y)) return;
    term::Cell& cell = frame.at(cursor.x, cursor.y);
    if (insert_mode) {
        cell.bg = kWhite;
        // White text would vanish on the white block, so it turns green.
        if (cell.fg == kWhite) cell.fg = kGreen;
        return;
    }
    // The cursor contrasts with the text under it: white text turns green, any other colour turns
    // white, and the underline follows.
    const term::Rgb colour = cell.fg == kWhite ? kGreen : kWhite;
    cell.fg = colour;
    cell.underline_color = colour;
    cell.modifier = static_cast<std::uint8_t>(cell.modifier | term::kUnderlined);
}

}  // namespace tuiostrel
