#include "api/keys/text_literals.h"

#include <fmt/format.h>

#include "base/text/utf8.h"

namespace tuiostrel {

namespace {

void append_escaped(std::string& out, char32_t ch, char32_t quote) {
    switch (ch) {
        case U'\0': out += "\\0"; return;
        case U'\t': out += "\\t"; return;
        case U'\r': out += "\\r"; return;
        case U'\n': out += "\\n"; return;
        case U'\\': out += "\\\\"; return;
        default: break;
    }
    // Only the literal's own quote is escaped, so ' stays bare inside a string.
    if (ch == quote) {
        out += '\\';
        out += static_cast<char>(ch);
        return;
    }
    if (ch < 0x20 || (ch >= 0x7f && ch < 0xa0)) {
        fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(ch));
        return;
    }
    append_utf8(out, ch);
}

// The code point at the front of valid UTF-8, and its length.
std::pair<char32_t, std::size_t> decode(std::string_view s) {
    auto lead = static_cast<unsigned char>(s[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    // The mask keeps the lead's payload: 0x1f, 0x0f or 0x07 for 2, 3 or 4 bytes. For C3 A9 that is
    // 3, and the next byte makes it 3 << 6 | 0x29 = 0xe9.
    char32_t cp = lead & (0x3f >> (length - 1));
    for (std::size_t i = 1; i < length && i < s.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3f);
    return {cp, length};
}

}  // namespace

// Each continuation byte carries six bits: U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xc0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3f));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xe0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (ch & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (ch & 0x3f));
    }
}

std::string char_literal(char32_t ch) {
    std::string out = "'";
    append_escaped(out, ch, U'\'');
    out += '\'';
    return out;
}

std::string string_literal(std::string_view utf8) {
    std::string valid = vantrel::text::from_utf8_lossy(utf8);
    std::string out = "\"";
    std::string_view rest(valid);
    while (!rest.empty()) {
        auto [cp, length] = decode(rest);
        append_escaped(out, cp, U'"');
        // remove_prefix past the end is undefined, hence the minimum.
        rest.remove_prefix(std::min(length, rest.size()));
    }
    out += '"';
    return out;
}

}  // namespace tuiostrel
