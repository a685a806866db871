// Field contents are UTF-8 text edited one character (code point) at a time.
#pragma once

#include <string>
#include <string_view>

namespace tuiostrel::field_text {

// The characters of a UTF-8 text; invalid bytes read as U+FFFD.
[[nodiscard]] std::u32string decode(std::string_view utf8);
[[nodiscard]] std::string encode(std::u32string_view chars);
[[nodiscard]] std::string encode(char32_t ch);
[[nodiscard]] std::size_t count(std::string_view utf8);

// Letters in upper case, one character for one (the length never changes): Basic Latin,
// Latin-1, Latin Extended-A, Greek and Cyrillic.
[[nodiscard]] char32_t to_upper(char32_t ch);
void make_upper(std::u32string& chars);

// Unicode white space removed at one end (trim() in base/text removes it at both).
[[nodiscard]] std::string_view trim_start(std::string_view utf8);
[[nodiscard]] std::string_view trim_end(std::string_view utf8);

}  // namespace tuiostrel::field_text
