// Internal to the JSON parser: strict UTF-8 validity (no overlong forms, no
// surrogates, nothing above U+10FFFF).
#pragma once

#include <string_view>

namespace vantrel::json::detail {

bool is_valid_utf8(std::string_view bytes);

}  // namespace vantrel::json::detail
