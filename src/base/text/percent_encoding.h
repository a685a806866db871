// Percent-decoding of URL components.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::text {

// "%XX" becomes the byte XX (a malformed escape is kept as it is); with `plus_as_space`
// (application/x-www-form-urlencoded), "+" becomes a blank. Returns raw bytes.
std::string percent_decode(std::string_view text, bool plus_as_space = false);

}  // namespace vantrel::text
