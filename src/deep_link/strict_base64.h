// Strict standard Base64 (RFC 4648, alphabet with "+" and "/"): "=" padding required and
// canonical, non-zero leftover bits in the last symbol refused, no white space.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::deep_link {

// The decoded bytes; nothing when the text is not strict Base64.
std::optional<std::string> decode_strict_base64(std::string_view text);

}  // namespace vantrel::deep_link
