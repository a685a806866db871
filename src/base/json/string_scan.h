// Scanning the bytes of a JSON string quickly, for the reader and for writers that emit JSON
// text themselves: the run of bytes that stand for themselves, and the length of a well-formed
// UTF-8 sequence (as strict as the JSON reader: no overlong forms, no surrogates, nothing above
// U+10FFFF).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantrel::json {

// The first byte at or after `at` that is not printable ASCII standing for itself in a JSON
// string: a control character (below 0x20), '"', '\\' or a byte of 0x80 and above; `end` when
// there is none. Eight bytes are looked at at a time.
inline const char* skip_plain_ascii(const char* at, const char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto has_zero_byte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    while (end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        const std::uint64_t special = (word & highs) | ((word - 0x20 * ones) & ~word & highs) |
                                      has_zero_byte(word ^ (0x22 * ones)) | has_zero_byte(word ^ (0x5C * ones));
        if (special != 0) break;
        at += 8;
    }
    while (at != end) {
        const auto c = static_cast<unsigned char>(*at);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) return at;
        ++at;
    }
    return end;
}

// The length of the well-formed UTF-8 sequence of two to four bytes that starts at `at`, or 0
// when there is none there.
inline std::size_t utf8_sequence_length(const char* at, const char* end) {
    const auto left = end - at;
    const auto byte = [at](std::ptrdiff_t i) { return static_cast<unsigned char>(at[i]); };
    const auto in = [](unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; };
    if (left < 2) return 0;
    const unsigned char lead = byte(0);
    if (in(lead, 0xC2, 0xDF)) return in(byte(1), 0x80, 0xBF) ? 2 : 0;
    if (in(lead, 0xE0, 0xEF)) {
        if (left < 3) return 0;
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
    }
    if (in(lead, 0xF0, 0xF4)) {
        if (left < 4) return 0;
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return in(byte(1), low, high) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

}  // namespace vantrel::json
