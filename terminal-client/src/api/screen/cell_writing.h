// How the screen drawing writes one character into a cell.
#pragma once

#include <string_view>

#include "term/cell.h"

namespace tuiostrel {

// The ruler column's line, which blanks keep.
inline constexpr std::string_view kRulerSymbol = "\u2502";

// Writes the character under the ruler rule (a single space leaves a ruler line in place),
// then applies the style all the same.
inline void write_cell(term::Cell& cell, std::string_view character, const term::Style& style) {
    if (!(character == " " && cell.symbol == kRulerSymbol)) cell.symbol = std::string(character);
    cell.set_style(style);
}

}  // namespace tuiostrel
