/*
 * Formats a response's URL, status and headers as one line of text. Strings go through
 * debug_quoted, which escapes control characters, so a line break in a header value cannot split
 * the line.
 */
#include "net/response_description.h"

#include <fmt/format.h>

namespace vantrel::net {

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\0': out += "\\0"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                else
                    out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string describe_response(const Response& response) {
    std::string headers;
    for (const auto& header : response.headers) {
        // A quoted header is at least four quotes and a colon, so an empty string here means the
        // first header.
        if (!headers.empty()) headers += ", ";
        headers += debug_quoted(header.name) + ": " + debug_quoted(header.value);
    }
    // Doubled braces are fmt's way to write a literal brace.
    return fmt::format("Response {{ url: {}, status: {}, headers: {{{}}} }}", debug_quoted(response.url), response.status,
                       headers);
}

}  // namespace vantrel::net
