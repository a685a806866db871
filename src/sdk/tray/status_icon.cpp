/*
 * Draws the status disc by testing each pixel's squared distance from the centre and writing the
 * status's colour where it is within the radius.
 */
#include "sdk/tray/status_icon.h"

#include <array>
#include <cstdint>

namespace vantrel::sdk::tray {

namespace {

constexpr int kSize = 16;
constexpr int kCentre = 7;
constexpr int kSquaredRadius = 9;

std::array<std::uint8_t, 3> colour_of(TrayItemStatus status) {
    switch (status) {
        case TrayItemStatus::negative: return {240, 111, 126};
        case TrayItemStatus::neutral: return {145, 145, 145};
        case TrayItemStatus::positive: return {82, 201, 150};
        case TrayItemStatus::progress: return {231, 184, 75};
    }
    // Reached only by a value outside the four enumerators.
    return {0, 0, 0};
}

}  // namespace

shell::desktop::RgbaIcon status_icon(TrayItemStatus status) {
    const auto [red, green, blue] = colour_of(status);
    shell::desktop::RgbaIcon icon{kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 4, 0)};
    for (int row = 0; row < kSize; ++row)
        for (int column = 0; column < kSize; ++column) {
            const int dx = column - kCentre;
            const int dy = row - kCentre;
            // Points on the edge count: (4, 7) gives 9 and is painted, (4, 6) gives 10 and stays
            // at the zero fill, which is transparent.
            if (dx * dx + dy * dy > kSquaredRadius) continue;
            // Four bytes a pixel, row by row: (7, 7) starts at (7 * 16 + 7) * 4 = 476.
            auto* pixel = &icon.pixels[static_cast<std::size_t>((row * kSize + column) * 4)];
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
            pixel[3] = 255;
        }
    return icon;
}

}  // namespace vantrel::sdk::tray
