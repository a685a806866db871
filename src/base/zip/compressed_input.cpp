/*
 * Hands out one entry's bytes front to back, asking for at most 64 KiB at a time.
 */
#include "base/zip/compressed_input.h"

#include <algorithm>

#include "base/zip/errors.h"
#include "base/zip/read_at.h"

namespace vantrel::zip {
namespace {
constexpr std::uint64_t chunk_size = 64 * 1024;
}

ErrorOr<std::string_view> CompressedInput::next() {
    if (left_ == 0) return std::string_view{};
    chunk_ = TRY(read_at(fd_, offset_, std::min(left_, chunk_size)));
    // Returning the empty chunk would look like the normal end of the entry.
    if (chunk_.empty()) return make_error(std::string(texts::truncated));
    offset_ += chunk_.size();
    left_ -= chunk_.size();
    return std::string_view(chunk_);
}

}  // namespace vantrel::zip
