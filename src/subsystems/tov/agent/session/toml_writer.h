// Writing the agent configuration value as a TOML document, laid out the same way every time.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

// A TOML basic string: the text in double quotes, with `"` and `\` escaped, the control
// characters written as \b \t \n \f \r or \uXXXX, and bytes that are not UTF-8 replaced by
// U+FFFD. Everything else is written as it is.
std::string toml_basic_string(std::string_view text);

// A key: bare when it is made only of ASCII letters, digits, "_" and "-", else a basic string.
std::string toml_key(std::string_view key);

// The document of a configuration whose root is an object:
// - inside each table the members that are not tables come first, in key order, as
//   `key = value` lines; then each table member follows as a section headed by its dotted path
//   ("[a.b]"), depth first in key order. A table whose members are all tables gets no header of
//   its own; an empty one does. Each header but one that begins the document has a blank line
//   before it.
// - a non-empty array whose items are all objects is an array of tables ("[[a.b]]" sections);
// - other arrays of two or more items take one line per item, indented by four spaces and
//   followed by a comma, and the closing bracket on a line of its own; shorter arrays stay on
//   one line. Objects inside such arrays are inline tables.
// A null, or an unsigned integer above the signed 64-bit range, cannot be written.
ErrorOr<std::string> render_session_config_toml(const json::Value& config);

}  // namespace vantrel::tov
