/*
 * Turns UTF-8 into code points and back, so that callers can index a field by character, and
 * changes case without changing the length. The two trims work on the UTF-8 bytes and return views
 * into the caller's text, which must outlive them.
 */
#include "component/field_text.h"

#include <cstdint>

#include "base/text/utf8.h"

namespace tuiostrel::field_text {

std::u32string decode(std::string_view input) {
    // Invalid bytes are replaced first, because the loop below takes the length from the lead byte
    // and reads that many bytes without a bounds check.
    const std::string valid = vantrel::text::from_utf8_lossy(input);
    std::u32string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const auto b0 = static_cast<std::uint8_t>(valid[i]);
        std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        // Each following byte adds 6 bits: C3 A9 starts with 0x03 and becomes (0x03 << 6) | 0x29 =
        // 0xE9.
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(valid[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The reverse of decode for one code point: 0xE9 is below 0x800 and gives the two bytes C3 A9.
std::string encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string encode(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) out += encode(c);
    return out;
}

std::size_t count(std::string_view utf8) { return decode(utf8).size(); }

char32_t to_upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0xB5) return c;
    if (c == 0xB5) return 0x39C;  // micro sign
    // 0xF7 is the division sign, which has no capital. The sharp s (0xDF) lies below this range
    // and stays as it is, since its usual capital form is two letters.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: pairs of capital then small letter, shifted by one at 0x139-0x148
        // and 0x179-0x17E.
        if ((c <= 0x137 && c != 0x131) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 1) ? c - 1 : c;
        // Here the small letters have even codes: 0x13A gives 0x139. 0x138 and 0x149 are in
        // neither range and stay unchanged.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
        // The dotless i is kept out of the pairs above, where its odd code would have given 0x130,
        // the dotted capital.
        if (c == 0x131) return U'I';
        if (c == 0x17F) return U'S';
        return c;
    }
    // Final sigma (0x3C2) shares its capital with the ordinary sigma; subtracting 0x20 would give
    // 0x3A2, which is no letter.
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 0x20;  // Greek
    if (c >= 0x3AC && c <= 0x3AF) {
        constexpr char32_t kTonos[] = {0x386, 0x388, 0x389, 0x38A};
        // The capitals of these accented vowels are not at one fixed distance, hence the table:
        // 0x3AC gives 0x386, 0x3AD gives 0x388.
        return kTonos[c - 0x3AC];
    }
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;  // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

void make_upper(std::u32string& chars) {
    for (char32_t& c : chars) c = to_upper(c);
}

std::string_view trim_start(std::string_view s) {
    const std::string_view kept = vantrel::text::trim(s);
    if (kept.empty()) return {};
    // trim returns a part of s, so the distance between the two pointers is the number of blank
    // bytes at the front.
    return s.substr(static_cast<std::size_t>(kept.data() - s.data()));
}

std::string_view trim_end(std::string_view s) {
    const std::string_view kept = vantrel::text::trim(s);
    if (kept.empty()) return {};
    return s.substr(0, static_cast<std::size_t>(kept.data() - s.data()) + kept.size());
}

}  // namespace tuiostrel::field_text
