// A text shown in double quotes inside an error text.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::sdk::fs {

// The value in double quotes: UTF-8 characters as they are, `"`, `\` and control characters
// escaped, each byte outside a valid sequence as \xNN.
std::string quoted(std::string_view value);

}  // namespace vantrel::sdk::fs
