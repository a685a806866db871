/*
 * Checks a header byte by byte, name before value, and stops at the first bad byte.
 */
#include "net/header_check.h"

#include <algorithm>

#include <fmt/format.h>

namespace vantrel::net {

namespace {

bool is_token_char(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61, but '@' (0x40)
    // becomes 0x60, outside the range.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    switch (c) {
        case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
        case '-': case '.': case '^': case '_': case '`': case '|': case '~':
            return true;
        default:
            return false;
    }
}

// Unsigned matters: bytes from 0x80 up pass, where a negative char would count as below 0x20.
bool is_forbidden_value_byte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

}  // namespace

bool is_http_token(std::string_view text) {
    // all_of is true for empty text, hence the separate test.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

ErrorOr<void> check_header(std::string_view name, std::string_view value) {
    if (!is_http_token(name)) return make_error(fmt::format("invalid header name `{}`", name));
    // An empty value passes; the error leaves the value out.
    for (unsigned char c : value)
        if (is_forbidden_value_byte(c)) return make_error(fmt::format("invalid value for header `{}`", name));
    return {};
}

}  // namespace vantrel::net
