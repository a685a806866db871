// The text of a tmux pane captured with its colours (capture-pane -p -e), read back into cells:
// each cell's character with the bold, underline and blink modifiers and the 24-bit foreground,
// background and underline colours that the SGR sequences before it set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tuiostrel::e2e {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct StyledCell {
    std::string symbol = " ";
    bool bold = false;
    bool underlined = false;
    bool blink = false;
    std::optional<Rgb> fg;
    std::optional<Rgb> bg;
    std::optional<Rgb> underline_colour;
};

class SgrScreen {
public:
    explicit SgrScreen(const std::string& captured);

    // An empty cell when (x, y) lies beyond what the capture holds.
    [[nodiscard]] StyledCell at(std::size_t x, std::size_t y) const;
    // The symbols of `count` cells from (x, y).
    [[nodiscard]] std::string text(std::size_t x, std::size_t y, std::size_t count) const;

private:
    std::vector<std::vector<StyledCell>> rows_;
};

}  // namespace tuiostrel::e2e
