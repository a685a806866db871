// The status icon: a 29-pixel disc around (7, 7) in the status's opaque colour, the rest clear.
#include "sdk/tray/status_icon.h"

#include <array>
#include <map>

#include <gtest/gtest.h>

namespace vantrel::sdk::tray {
namespace {

// The table below is the set of pixels at most 3 away from the centre: offset (2, 2) gives 4 + 4 =
// 8, within 9, while (3, 1) gives 10 and stays clear. Its rows hold 1 + 5 + 5 + 7 + 5 + 5 + 1 = 29
// pixels.
TEST(StatusIcon, IsADiscOf29PixelsInTheStatusColourOnATransparentSquare) {
    // The columns each row of the disc holds, from the top.
    const std::map<int, std::pair<int, int>> disc = {
        {4, {7, 7}}, {5, {5, 9}}, {6, {5, 9}}, {7, {4, 10}}, {8, {5, 9}}, {9, {5, 9}}, {10, {7, 7}},
    };
    struct Case {
        TrayItemStatus status;
        std::array<std::uint8_t, 4> colour;
    };
    const std::vector<Case> cases = {
        {TrayItemStatus::negative, {240, 111, 126, 255}},
        {TrayItemStatus::neutral, {145, 145, 145, 255}},
        {TrayItemStatus::positive, {82, 201, 150, 255}},
        {TrayItemStatus::progress, {231, 184, 75, 255}},
    };
    for (const Case& c : cases) {
        const auto icon = status_icon(c.status);
        ASSERT_EQ(icon.width, 16);
        ASSERT_EQ(icon.height, 16);
        // Asserted rather than expected, because the loops below index the buffer up to its last
        // pixel.
        ASSERT_EQ(icon.pixels.size(), 16u * 16u * 4u);
        int coloured = 0;
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column) {
                const auto span = disc.find(row);
                const bool inside =
                    span != disc.end() && column >= span->second.first && column <= span->second.second;
                // Rows follow one another from the top with four bytes to a pixel, so the centre
                // starts at byte (7 * 16 + 7) * 4 = 476.
                const auto* p = &icon.pixels[static_cast<std::size_t>((row * 16 + column) * 4)];
                const std::array<std::uint8_t, 4> pixel{p[0], p[1], p[2], p[3]};
                // Outside the disc all four bytes must be zero, so a coloured pixel with alpha 0
                // fails too.
                const std::array<std::uint8_t, 4> expected = inside ? c.colour : std::array<std::uint8_t, 4>{};
                EXPECT_EQ(pixel, expected)
                    << "column " << column << " row " << row;
                coloured += inside ? 1 : 0;
            }
        EXPECT_EQ(coloured, 29);
    }
}

}  // namespace
}  // namespace vantrel::sdk::tray
