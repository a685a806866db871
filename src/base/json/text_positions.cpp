#include "base/json/text_positions.h"

#include <algorithm>

namespace vantrel::json::detail {

Position TextPositions::after(std::size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < scanned_) {
        scanned_ = 0;
        line_start_ = 0;
        line_ = 1;
    }
    for (std::size_t i = text_.find('\n', scanned_); i < offset; i = text_.find('\n', i + 1)) {
        ++line_;
        line_start_ = i + 1;
    }
    scanned_ = offset;
    return Position{line_, static_cast<std::uint32_t>(offset - line_start_)};
}

}  // namespace vantrel::json::detail
