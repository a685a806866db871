/*
 * Checks, repairs, decodes, writes and trims UTF-8. decode_one holds the strict decoding rules and
 * serves the lossy conversion, decode_utf8 and trim, while is_valid_utf8 applies the same rules in
 * a faster loop that builds no code points. The trimming functions return views into the caller's
 * text, which must outlive them.
 */
#include "base/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace vantrel::text {

namespace {

struct ByteRange {
    std::uint8_t low;
    std::uint8_t high;
};

// The bytes allowed after a lead byte: a continuation byte, narrowed so that no overlong
// form, no surrogate and nothing above U+10FFFF can follow.
constexpr ByteRange second_byte_range(std::uint8_t lead) {
    // E0 80 would begin a value below 0x800, which fits two bytes; ED A0 would begin the surrogate
    // 0xD800; F0 80 would begin a value below 0x10000; F4 90 would begin 0x110000.
    switch (lead) {
        case 0xE0: return {0xA0, 0xBF};
        case 0xED: return {0x80, 0x9F};
        case 0xF0: return {0x90, 0xBF};
        case 0xF4: return {0x80, 0x8F};
        default: return {0x80, 0xBF};
    }
}

// Decodes one code point at text[i]; returns its length, or 0 when the sequence is
// invalid (then `invalid_length` is the length of the maximal invalid prefix, at least 1).
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp, std::size_t& invalid_length) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t b0 = byte(i);
    invalid_length = 1;
    const std::size_t length = utf8_sequence_length(b0);
    if (length == 0) return 0;
    if (length == 1) {
        cp = b0;
        return 1;
    }
    const std::size_t need = length - 1;
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
    // starts with 2, grows to 0x82 and ends as 0x20AC.
    cp = b0 & (0x7F >> length);
    auto [lo, hi] = second_byte_range(b0);
    for (std::size_t k = 1; k <= need; ++k) {
        // The text ends inside the sequence; the bytes accepted so far form the invalid prefix.
        if (i + k >= s.size()) return 0;
        std::uint8_t b = byte(i + k);
        if (b < lo || b > hi) return 0;
        // Only the second byte has a narrowed range; later ones may be any continuation byte.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        // Counts accepted bytes only, so for E2 82 41 the prefix is 2 long and the caller resumes
        // at 41. `cp` is already partly built on such a failure, so callers must test the returned
        // length before using it.
        invalid_length = k + 1;
    }
    return need + 1;
}

bool is_white_space(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            // The range stops at 0x200A, so the zero-width space U+200B does not count as white
            // space.
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

// The same rules as `decode_one`, without building the code points.
bool is_valid_utf8(std::string_view s) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // ASCII, the usual case, eight bytes at a time.
        while (n - i >= 8) {
            std::uint64_t word;
            // Copying avoids an unaligned read through a cast pointer, and byte order does not
            // matter to the mask, which asks only whether some byte has its high bit set.
            std::memcpy(&word, s.data() + i, sizeof word);
            if (word & 0x8080808080808080u) break;
            i += 8;
        }
        if (i == n) break;
        const std::uint8_t lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8_sequence_length(lead);
        // Refuses a cut-off sequence here, which keeps the reads of the following bytes inside the
        // text.
        if (length == 0 || length > n - i) return false;
        const auto [low, high] = second_byte_range(lead);
        if (byte(i + 1) < low || byte(i + 1) > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((byte(i + k) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

std::string from_utf8_lossy(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        std::size_t bad;
        std::size_t n = decode_one(s, i, cp, bad);
        // Each invalid prefix becomes one U+FFFD, whatever its length: E2 82 41 gives U+FFFD and
        // "A". `bad` is at least 1, so the loop advances.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

// `at` must be below the text's size, since the first byte is read without a check. Returns 0 for
// an invalid sequence.
std::size_t decode_utf8(std::string_view bytes, std::size_t at, char32_t& cp) {
    std::size_t invalid_length = 0;
    return decode_one(bytes, at, cp, invalid_length);
}

// Expects a valid code point, as the value is not checked. The lead byte takes the top bits and
// each later byte six more: 0x20AC gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    const auto put = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xF0 | (cp >> 18));
        put(0x80 | ((cp >> 12) & 0x3F));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string_view trim(std::string_view s) {
    // Leading.
    std::size_t start = 0;
    while (start < s.size()) {
        char32_t cp;
        std::size_t bad;
        std::size_t n = decode_one(s, start, cp, bad);
        // An invalid byte counts as content, so trimming stops at it and keeps it.
        if (n == 0 || !is_white_space(cp)) break;
        start += n;
    }
    // Trailing: walk forward, remembering the end of the last non-space code point.
    std::size_t end = start, i = start;
    // Forward, because decode_one reads only from a lead byte onwards. For "a b " `end` goes to 1,
    // stays there over the inner space, moves to 3 and ignores the last space.
    while (i < s.size()) {
        char32_t cp;
        std::size_t bad;
        std::size_t n = decode_one(s, i, cp, bad);
        if (n == 0) {
            i += bad;
            end = i;
            continue;
        }
        i += n;
        if (!is_white_space(cp)) end = i;
    }
    return s.substr(start, end - start);
}

// Bytes above 0x7F are left alone, so UTF-8 text stays intact and "É" keeps its case.
std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

// Knows only the six ASCII white-space characters; a no-break space, which trim removes, stays.
std::string_view trim_ascii(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    auto b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(kSpace);
    return s.substr(b, e - b + 1);
}

}  // namespace vantrel::text
