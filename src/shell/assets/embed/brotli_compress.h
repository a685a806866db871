#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::shell::embed {

// One complete Brotli stream (RFC 7932) at the highest quality, 11, and the largest window.
ErrorOr<std::vector<unsigned char>> brotli_compress(std::string_view bytes);

}  // namespace vantrel::shell::embed
