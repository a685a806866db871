// The cells of the whole terminal: what one frame draws into.
#pragma once

#include <cstdint>
#include <vector>

#include "term/cell.h"

namespace tuiostrel::term {

class Buffer {
public:
    Buffer() = default;
    Buffer(std::uint16_t width, std::uint16_t height)
        : width_(width), height_(height), cells_(static_cast<std::size_t>(width) * height) {}

    [[nodiscard]] std::uint16_t width() const { return width_; }
    [[nodiscard]] std::uint16_t height() const { return height_; }
    [[nodiscard]] bool contains(std::uint32_t x, std::uint32_t y) const { return x < width_ && y < height_; }

    // Callers check contains() first.
    [[nodiscard]] Cell& at(std::uint16_t x, std::uint16_t y) { return cells_[index(x, y)]; }
    [[nodiscard]] const Cell& at(std::uint16_t x, std::uint16_t y) const { return cells_[index(x, y)]; }

    // Every cell back to an empty one.
    void reset() {
        for (auto& cell : cells_) cell = Cell{};
    }
    friend bool operator==(const Buffer&, const Buffer&) = default;

private:
    [[nodiscard]] std::size_t index(std::uint16_t x, std::uint16_t y) const {
        return static_cast<std::size_t>(y) * width_ + x;
    }
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace tuiostrel::term
