// UTF-8 helpers: lossy decoding (invalid sequences become U+FFFD), validation,
// Unicode white space, and trimming.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::text {

// The length of the sequence that a byte starts: 1 for ASCII, 2 to 4 for a lead byte that can
// start a valid sequence (C2-DF, E0-EF, F0-F4), 0 for any other byte. The lead byte holds the
// code point's top bits in its low (7 - length) bits.
constexpr std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);
// The code point whose sequence starts at bytes[at], into `cp`; returns the sequence's length,
// or 0 when no valid sequence starts there.
std::size_t decode_utf8(std::string_view bytes, std::size_t at, char32_t& cp);
// Appends the UTF-8 sequence of a code point (a scalar value: no surrogate, at most U+10FFFF).
void append_utf8(std::string& out, char32_t cp);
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
