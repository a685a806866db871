// Scanning the bytes of a JSON string quickly, for the reader and for writers that emit JSON
// text themselves: the run of bytes that stand for themselves, the next quote or escape,
// escapes of one kind, and the length of a well-formed UTF-8 sequence (as strict as the JSON reader: no overlong forms,
// no surrogates, nothing above U+10FFFF).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel::json {

// The first byte at or after `at` that is not printable ASCII standing for itself in a JSON
// string: a control character (below 0x20), '"', '\\' or a byte of 0x80 and above; `end` when
// there is none. Sixteen bytes are looked at at a time (eight without SSE2).
inline const char* skip_plain_ascii(const char* at, const char* end) {
#if defined(__SSE2__)
    // As signed bytes, those of 0x80 and above are negative: one comparison finds them with the
    // control characters.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i special = _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                                             _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) return at + std::countr_zero(static_cast<unsigned>(mask));
        at += 16;
    }
#endif
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto has_zero_byte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    while (end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        // The lowest marked byte is the first special one (a borrow only runs upwards from it).
        const std::uint64_t special = (word & highs) | ((word - 0x20 * ones) & ~word & highs) |
                                      has_zero_byte(word ^ (0x22 * ones)) | has_zero_byte(word ^ (0x5C * ones));
        if (special != 0) {
            if constexpr (std::endian::native == std::endian::little) return at + std::countr_zero(special) / 8;
            break;
        }
        at += 8;
    }
    while (at != end) {
        const auto c = static_cast<unsigned char>(*at);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) return at;
        ++at;
    }
    return end;
}

// The first '"' or '\\' at or after `at`, `end` when there is none: where a string of text
// known to be valid JSON ends or has an escape.
inline const char* find_quote_or_backslash(const char* at, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        if (mask != 0) return at + std::countr_zero(static_cast<unsigned>(mask));
        at += 16;
    }
#endif
    while (at != end && *at != '"' && *at != '\\') ++at;
    return at;
}

// Whether a backslash stands right before a 'u' or a '/' somewhere in [at, end): in a JSON
// string, an escape that the JSON writer writes otherwise ("\\u00e9" as "é", "\\/" as
// "/"). An escaped backslash before such a letter counts too, so false means there is none.
inline bool has_u_or_solidus_escape(const char* at, const char* end) {
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i u = _mm_set1_epi8('u');
    const __m128i solidus = _mm_set1_epi8('/');
    unsigned carry = 0;  // whether the byte before the block is a backslash
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto backslashes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash)));
        const auto letters = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, u), _mm_cmpeq_epi8(bytes, solidus))));
        if ((((backslashes << 1) | carry) & letters) != 0) return true;
        carry = backslashes >> 15;
        at += 16;
    }
    if (carry != 0 && at != end && (*at == 'u' || *at == '/')) return true;
#endif
    for (; at != end; ++at)
        if (*at == '\\' && end - at >= 2 && (at[1] == 'u' || at[1] == '/')) return true;
    return false;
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
