// Plain text replacement.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::text {

// Every occurrence of `from` (not empty) replaced by `to`, scanning left to right; text that
// a replacement put in is not searched again.
std::string replace_every(std::string text, std::string_view from, std::string_view to);

}  // namespace vantrel::text
