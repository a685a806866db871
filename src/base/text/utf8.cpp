#include "base/text/utf8.h"

#include <cstdint>

namespace vantrel::text {

namespace {

// Decodes one code point at text[i]; returns its length, or 0 when the sequence is
// invalid (then `invalid_length` is the length of the maximal invalid prefix, at least 1).
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp, std::size_t& invalid_length) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t b0 = byte(i);
    invalid_length = 1;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return 0;
        std::uint8_t b = byte(i + k);
        if (b < lo || b > hi) return 0;
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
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
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        std::size_t bad;
        std::size_t n = decode_one(s, i, cp, bad);
        if (n == 0) return false;
        i += n;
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

bool is_blank(std::string_view s) { return trim(s).empty(); }

std::string_view trim(std::string_view s) {
    // Leading.
    std::size_t start = 0;
    while (start < s.size()) {
        char32_t cp;
        std::size_t bad;
        std::size_t n = decode_one(s, start, cp, bad);
        if (n == 0 || !is_white_space(cp)) break;
        start += n;
    }
    // Trailing: walk forward, remembering the end of the last non-space code point.
    std::size_t end = start, i = start;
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

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

std::string_view trim_ascii(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    auto b = s.find_first_not_of(kSpace);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(kSpace);
    return s.substr(b, e - b + 1);
}

}  // namespace vantrel::text
