// Unicode character data beyond UTF-8 itself: which characters are letters or numbers, and
// lower-case conversion.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::text {

// Alphabetic (the Unicode property) or numeric (general category Nd, Nl or No).
bool is_alphanumeric(char32_t cp);

// Unicode's full lower-case mapping of a UTF-8 text: one-to-one mappings, U+0130 to "i" and a
// combining dot above, and a capital sigma that ends a word to the final form U+03C2. Invalid
// sequences become U+FFFD.
std::string to_lower(std::string_view utf8);

}  // namespace vantrel::text
