// Base64 (RFC 4648, the standard alphabet with "+" and "/", "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::text {

// The bytes in Base64, padded with "=" to a multiple of four characters.
std::string base64_encode(std::string_view bytes);

// The decoded bytes, or nothing when the text is not strict Base64: "=" padding required and
// canonical, non-zero leftover bits in the last symbol refused, no white space, no other
// alphabet. Exactly the texts that `base64_encode` writes are accepted.
std::optional<std::string> base64_decode(std::string_view text);

// The same, saying what is wrong with a text it refuses, looked for in this order:
//   "Invalid symbol <byte>, offset <i>."       a byte outside the alphabet (the byte in decimal),
//                                              or a "=" with something else after it
//   "Invalid input length: <n>"                 n symbols before the padding, one past a multiple of 4
//   "Invalid padding"                           padding missing, or more than the length needs
//   "Invalid last symbol <byte>, offset <i>."   the last symbol carries bits no byte uses
ErrorOr<std::string> base64_decode_checked(std::string_view text);

}  // namespace vantrel::text
