/*
 * Renders strings, JSON values, forms and header lists as text for log lines. The other renderers
 * pass their keys and strings through debug_quoted, which decodes its input one code point at a
 * time and encodes each again, so its output is valid UTF-8 even when the input is not.
 * render_json calls itself for nested values, so its stack depth follows the nesting of the input.
 * local_timestamp stands apart and only formats a time.
 */
#include "main/debug_rendering.h"

#include <ctime>

#include <fmt/format.h>

namespace tuiostrel {

namespace {

// The next code point of `text` at `at`, or U+FFFD for a byte that does not start a valid one
// (one byte is consumed then).
char32_t next_code_point(std::string_view text, std::size_t& at) {
    // Without the cast a signed char would make bytes from 0x80 up negative, and the range tests
    // below would fail.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. Zero
    // marks a byte that cannot start a sequence, such as a continuation byte.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return length == 1 ? lead : U'\uFFFD';
    }
    char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        // Only the lead byte is consumed, so what follows is decoded afresh: C3 41 gives U+FFFD
        // and then "A".
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return U'\uFFFD';
        }
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xC0 | 0x29,
        // which is U+00E9.
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong; surrogates and values past U+10FFFF are refused as well.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return U'\uFFFD';
    }
    at += length;
    return cp;
}

// Does not check its argument; next_code_point delivers only valid code points. U+20AC becomes E2
// 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    // The loop has no step of its own: next_code_point moves the position forward by at least one
    // byte, which guarantees the end.
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = next_code_point(text, at);
        switch (cp) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(cp));
                else append_utf8(out, cp);
        }
    }
    out += '"';
    return out;
}

std::string render_json(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
        case Type::discarded: return "Null";
        case Type::boolean: return value.get<bool>() ? "Bool(true)" : "Bool(false)";
        case Type::number_integer:
        case Type::number_unsigned:
        // dump keeps the kind of number visible: the integer 5 gives Number(5), the float 5.0
        // gives Number(5.0).
        case Type::number_float: return "Number(" + value.dump() + ")";
        case Type::string: return "String(" + debug_quoted(value.get_ref<const std::string&>()) + ")";
        case Type::binary: return "Null";
        case Type::array: {
            std::string out = "Array [";
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ", ";
                first = false;
                out += render_json(element);
            }
            return out + "]";
        }
        case Type::object: {
            std::string out = "Object {";
            bool first = true;
            for (const auto& [key, member] : value.items()) {  // std::map: ordered by key
                if (!first) out += ", ";
                first = false;
                out += debug_quoted(key) + ": " + render_json(member);
            }
            return out + "}";
        }
    }
    // Reached only by a type value outside the enumeration, as each case above returns.
    return "Null";
}

std::string render_form(const std::map<std::string, std::string>& form) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : form) {
        if (!first) out += ", ";
        first = false;
        out += debug_quoted(key) + ": " + debug_quoted(value);
    }
    return out + "}";
}

// A list of pairs keeps repeated names and their order, which the map of render_form cannot.
std::string render_header_fields(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first) out += ", ";
        first = false;
        out += debug_quoted(name) + ": " + debug_quoted(value);
    }
    return out + "}";
}

std::string local_timestamp(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    // The text takes 19 characters for a four-digit year. Should it not fit, strftime returns 0
    // and the result is empty.
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
    return std::string(text, length);
}

}  // namespace tuiostrel
