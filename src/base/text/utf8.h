// UTF-8 helpers: lossy decoding (invalid sequences become U+FFFD), validation,
// Unicode white space, and trimming.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::text {

bool is_valid_utf8(std::string_view bytes);
// Each maximal invalid subsequence is replaced by U+FFFD.
std::string from_utf8_lossy(std::string_view bytes);
// True when the text is empty or holds only Unicode white space (White_Space property).
bool is_blank(std::string_view utf8);
// Trims Unicode white space at both ends.
std::string_view trim(std::string_view utf8);
// The text with its ASCII letters in lower case (other bytes unchanged).
std::string lower_ascii(std::string_view text);
// Trims ASCII white space (space, tab, LF, VT, FF, CR) at both ends.
std::string_view trim_ascii(std::string_view text);

}  // namespace vantrel::text
