// Base64 (RFC 4648, the standard alphabet with "+" and "/", "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::text {

// The bytes in Base64, padded with "=" to a multiple of four characters.
std::string base64_encode(std::string_view bytes);

// The decoded bytes, or nothing when the text is not strict Base64: "=" padding required and
// canonical, non-zero leftover bits in the last symbol refused, no white space, no other
// alphabet. Exactly the texts that `base64_encode` writes are accepted.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace vantrel::text
