// One run of text on the screen, drawn left to right, one character per cell.
#pragma once

#include <cstdint>
#include <string>

namespace tuiostrel {

struct TextRun {
    std::string text;       // UTF-8
    std::string attribute;  // a display attribute code, "20" to "3F"
    std::uint16_t x = 0;    // the cell of the first character
    std::uint16_t y = 0;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

}  // namespace tuiostrel
