// How error texts name a value: numbers as the shortest text that reads back the
// same, strings quoted and escaped the way our peers print them.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "base/json/node.h"

namespace vantrel::json {

namespace {

// Shortest round-trip digits, laid out plainly for magnitudes in [1e-5, 1e16) and
// with an exponent otherwise: 1.0, 1.5, 0.0001, 1e16, 1.5e-7.
std::string float_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, ec == std::errc{} ? end - buffer : 0);
    std::string out;
    if (text.starts_with('-')) {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int length = static_cast<int>(digits.size());
    const int point = exponent + 1;  // digits before the decimal point
    if (point >= length && point <= 16) {
        out += digits + std::string(static_cast<std::size_t>(point - length), '0') + ".0";
    } else if (point > 0 && point <= 16) {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    } else if (point > -5 && point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (length == 1) {
        out += fmt::format("{}e{}", digits, exponent);
    } else {
        out += fmt::format("{}.{}e{}", digits[0], digits.substr(1), exponent);
    }
    return out;
}

// Double-quoted, with `"` and `\` escaped, \t \r \n \0 by name, and the other
// control characters as \u{hex}.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case '\0': out += "\\0"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            out += fmt::format("\\u{{{:x}}}", byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // C1 control characters U+0080..U+009F.
            out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out + "\"";
}

}  // namespace

std::string Node::describe() const {
    switch (kind()) {
        case Kind::null: return "null";
        case Kind::boolean: return as_bool() ? "boolean `true`" : "boolean `false`";
        case Kind::integer: return fmt::format("integer `{}`", as_int());
        case Kind::unsigned_integer: return fmt::format("integer `{}`", as_uint());
        case Kind::floating: return fmt::format("floating point `{}`", float_text(as_double()));
        case Kind::string: return "string " + debug_quoted(as_string());
        case Kind::array: return "sequence";
        case Kind::object: return "map";
        case Kind::unread: {
            const auto tree = read();
            return tree ? tree->describe() : "map";
        }
    }
    return "null";
}

}  // namespace vantrel::json
