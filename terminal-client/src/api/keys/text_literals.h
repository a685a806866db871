// Characters and texts as quoted literals with backslash escapes, for the trace texts.
#pragma once

#include <string>
#include <string_view>

namespace tuiostrel {

void append_utf8(std::string& out, char32_t ch);

// 'a', '\'', '\\', '\n', '\u{1b}': the quote, the backslash and control characters escaped.
std::string char_literal(char32_t ch);

// "a \"b\"\n": the double quote, the backslash and control characters escaped; invalid UTF-8
// shows as U+FFFD.
std::string string_literal(std::string_view utf8);

}  // namespace tuiostrel
