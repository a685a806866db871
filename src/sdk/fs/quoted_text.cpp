/*
 * Builds an escaped copy of a text in one pass, decoding one character at a time, so that stray
 * bytes in the input never reach the message raw.
 */
#include "sdk/fs/quoted_text.h"

#include <fmt/format.h>

#include "base/text/utf8.h"

namespace vantrel::sdk::fs {

std::string quoted(std::string_view value) {
    std::string out = "\"";
    for (std::size_t at = 0; at < value.size();) {
        char32_t cp = 0;
        const std::size_t length = text::decode_utf8(value, at, cp);
        // No valid sequence starts here. Only one byte is consumed, so decoding resumes at the
        // very next one: the byte 0xFF between "a" and "b" gives "a\xFFb".
        if (length == 0) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(value[at]));
            ++at;
            continue;
        }
        switch (cp) {
            case U'"': out += "\\\""; break;
            case U'\\': out += "\\\\"; break;
            case U'\n': out += "\\n"; break;
            case U'\r': out += "\\r"; break;
            case U'\t': out += "\\t"; break;
            case U'\0': out += "\\0"; break;
            default:
                if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(cp));
                else
                    out.append(value.substr(at, length));
        }
        at += length;
    }
    return out + "\"";
}

}  // namespace vantrel::sdk::fs
