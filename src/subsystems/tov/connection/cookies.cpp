/*
 * Finds the session cookie by walking the header's ";"-separated pairs from left to right, and
 * returns the first usable one, rebuilt without surrounding blanks, quotes or backslashes.
 */
#include "subsystems/tov/connection/cookies.h"

#include "base/text/utf8.h"

namespace vantrel::tov {

std::optional<std::string> session_cookie_from_header(std::string_view header) {
    std::size_t start = 0;
    while (start <= header.size()) {
        auto semi = header.find(';', start);
        auto part = text::trim(header.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        // With no further ";" the start moves past the end, which stops the loop.
        start = semi == std::string_view::npos ? header.size() + 1 : semi + 1;
        auto eq = part.find('=');
        if (eq == std::string_view::npos) return std::nullopt;
        if (text::trim(part.substr(0, eq)) != "sys_sesid") continue;
        auto value = text::trim(part.substr(eq + 1));
        while (!value.empty() && (value.front() == '\\' || value.front() == '"')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\\' || value.back() == '"')) value.remove_suffix(1);
        bool has_alnum = false;
        for (unsigned char c : value)
            if (std::isalnum(c)) has_alnum = true;
        // A value such as "--" is passed over and the search goes on.
        if (has_alnum) return "sys_sesid=" + std::string(value);
    }
    return std::nullopt;
}

}  // namespace vantrel::tov
