#include "base/json/text_positions.h"

#include <algorithm>
#include <cstring>

namespace vantrel::json::detail {

Position TextPositions::after(std::size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < scanned_) {
        scanned_ = 0;
        line_start_ = 0;
        line_ = 1;
    }
    // Only the bytes between the last offset and this one are looked at, so a whole parse
    // reads each byte once, however long its lines are.
    const char* const base = text_.data();
    for (std::size_t i = scanned_; i < offset;) {
        const void* newline = std::memchr(base + i, '\n', offset - i);
        if (newline == nullptr) break;
        i = static_cast<std::size_t>(static_cast<const char*>(newline) - base) + 1;
        ++line_;
        line_start_ = i;
    }
    scanned_ = offset;
    return Position{line_, static_cast<std::uint32_t>(offset - line_start_)};
}

}  // namespace vantrel::json::detail
