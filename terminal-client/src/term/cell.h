// One cell of the terminal screen, and the style that is applied to cells.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace tuiostrel::term {

// A 24-bit colour.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend constexpr auto operator<=>(const Rgb&, const Rgb&) = default;
};

// Text attributes, as bit flags.
enum Modifier : std::uint8_t {
    kNoModifier = 0,
    kBold = 0x01,
    kUnderlined = 0x02,
    kSlowBlink = 0x04,
};

// Colours a style sets (none leaves the cell's own) and modifiers it adds.
struct Style {
    std::optional<Rgb> fg;
    std::optional<Rgb> bg;
    std::optional<Rgb> underline_color;
    std::uint8_t add_modifier = kNoModifier;
    friend bool operator==(const Style&, const Style&) = default;
};

// A colour of none is the terminal's default colour.
struct Cell {
    std::string symbol = " ";  // one character, UTF-8
    std::optional<Rgb> fg;
    std::optional<Rgb> bg;
    std::optional<Rgb> underline_color;
    std::uint8_t modifier = kNoModifier;

    // Sets each colour the style gives and adds its modifiers; never removes a modifier.
    void set_style(const Style& style) {
        if (style.fg) fg = style.fg;
        if (style.bg) bg = style.bg;
        if (style.underline_color) underline_color = style.underline_color;
        modifier = static_cast<std::uint8_t>(modifier | style.add_modifier);
    }
    // An empty symbol reads as a single space.
    [[nodiscard]] std::string_view visible_symbol() const {
        return symbol.empty() ? std::string_view(" ") : std::string_view(symbol);
    }
    friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace tuiostrel::term
