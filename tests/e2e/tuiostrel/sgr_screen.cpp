/*
 * Parses captured terminal output into rows of styled cells in one pass. The constructor keeps a
 * running style, which SGR sequences change through parameters() and apply_sgr(), and stores a
 * copy of it with each character. The style carries over line ends, so a colour set on one row
 * holds on the next until a sequence changes it.
 */
#include "e2e/tuiostrel/sgr_screen.h"

#include <charconv>
#include <string_view>

namespace tuiostrel::e2e {

namespace {

std::vector<int> parameters(std::string_view text) {
    std::vector<int> out;
    std::size_t start = 0;
    // The <= makes empty text give one 0, so "ESC[m" resets like "ESC[0m". "38;2;10;20;30" gives
    // {38, 2, 10, 20, 30}, and an empty parameter stays 0.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(";:", start);
        if (end == std::string_view::npos) end = text.size();
        int value = 0;
        std::from_chars(text.data() + start, text.data() + end, value);
        out.push_back(value);
        start = end + 1;
    }
    return out;
}

void apply_sgr(StyledCell& style, const std::vector<int>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        auto colour = [&]() -> std::optional<Rgb> {
            if (i + 1 < codes.size() && codes[i + 1] == 2 && i + 4 < codes.size()) {
                Rgb rgb{static_cast<std::uint8_t>(codes[i + 2]), static_cast<std::uint8_t>(codes[i + 3]),
                        static_cast<std::uint8_t>(codes[i + 4])};
                // Stops on the blue value; the loop's own ++i then moves to the next code.
                i += 4;
                return rgb;
            }
            // Skips a palette index so that it isn't taken for a code: the 1 in "38;5;1" would
            // otherwise switch bold on. The colour is left unset.
            if (i + 1 < codes.size() && codes[i + 1] == 5) i += 2;
            return std::nullopt;
        };
        switch (code) {
            case 0: style = StyledCell{}; break;
            case 1: style.bold = true; break;
            case 4: style.underlined = true; break;
            case 5: style.blink = true; break;
            case 22: style.bold = false; break;
            case 24: style.underlined = false; break;
            case 25: style.blink = false; break;
            case 38: style.fg = colour(); break;
            case 48: style.bg = colour(); break;
            case 58: style.underline_colour = colour(); break;
            case 39: style.fg.reset(); break;
            case 49: style.bg.reset(); break;
            case 59: style.underline_colour.reset(); break;
            default: break;
        }
    }
}

std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

SgrScreen::SgrScreen(const std::string& captured) {
    StyledCell style;
    rows_.emplace_back();
    for (std::size_t i = 0; i < captured.size();) {
        char c = captured[i];
        if (c == '\n') {
            rows_.emplace_back();
            ++i;
        } else if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            // Finds the letter that ends the sequence. Sequences other than 'm' are dropped
            // without making a cell, and an unfinished one ends the parse.
            std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
            if (end == std::string::npos) break;
            if (captured[end] == 'm') apply_sgr(style, parameters(std::string_view(captured).substr(i + 2, end - i - 2)));
            i = end + 1;
        } else {
            // One code point makes one cell, so x counts code points, not bytes.
            std::size_t length = utf8_length(static_cast<unsigned char>(c));
            StyledCell cell = style;
            cell.symbol = captured.substr(i, length);
            rows_.back().push_back(std::move(cell));
            i += length;
        }
    }
}

StyledCell SgrScreen::at(std::size_t x, std::size_t y) const {
    if (y >= rows_.size() || x >= rows_[y].size()) return {};
    return rows_[y][x];
}

// Positions past the end of a row add a space, so the result still covers `count` cells.
std::string SgrScreen::text(std::size_t x, std::size_t y, std::size_t count) const {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += at(x + i, y).symbol;
    return out;
}

}  // namespace tuiostrel::e2e
