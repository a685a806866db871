// Internal to the JSON parser: turns byte offsets into lines and columns.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/json/messages.h"

namespace vantrel::json::detail {

class TextPositions {
 public:
    explicit TextPositions(std::string_view text) : text_(text) {}

    // The position after `offset` bytes have been read. Cheap when offsets grow,
    // as they do while parsing.
    Position after(std::size_t offset);

 private:
    std::string_view text_;
    std::size_t scanned_ = 0;
    std::size_t line_start_ = 0;
    std::uint32_t line_ = 1;
};

}  // namespace vantrel::json::detail
