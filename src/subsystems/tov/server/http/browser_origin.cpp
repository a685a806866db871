/*
 * Turns the text of an origin into scheme, host and port, or into nothing when a part is
 * malformed. parse_origin splits at the first "://", separates host and port by the bracketed or
 * the plain form, and checks the pieces before it lowers the case of scheme and host.
 * origin_of_url cuts a URL down to its origin and hands that to parse_origin. A port stays as
 * written, and a default port is neither added nor removed.
 */
#include "subsystems/tov/server/http/browser_origin.h"

#include <algorithm>

#include "base/text/utf8.h"

namespace vantrel::tov {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// RFC 3986's scheme: a letter, then letters, digits, "+", "-" and ".".
bool valid_scheme(std::string_view s) {
    if (s.empty() || !is_alpha(s.front())) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; });
}

// A host name or IPv4 address as browsers serialize it: labels of letters, digits, "-" and
// "_" between single dots. Percent escapes, user info and anything else are not hosts.
bool valid_name(std::string_view s) {
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            // i is at least 1 here, since a leading dot was refused above.
            if (s[i - 1] == '.') return false;
        } else if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// An IPv6 address in brackets: hex digits, ":" and "." (an embedded IPv4 tail) only.
bool valid_ipv6(std::string_view s) {
    if (s.size() < 4 || s.front() != '[' || s.back() != ']') return false;
    auto inner = s.substr(1, s.size() - 2);
    if (inner.find(':') == std::string_view::npos) return false;
    return std::all_of(inner.begin(), inner.end(), [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
    });
}

bool valid_port(std::string_view s) {
    // Digits only, and at most five of them, so stoul below can neither throw nor overflow; 65535
    // passes and 65536 does not.
    if (s.empty() || s.size() > 5 || !std::all_of(s.begin(), s.end(), is_digit)) return false;
    return std::stoul(std::string(s)) <= 65535;
}

}  // namespace

std::string BrowserOrigin::text() const {
    std::string out = scheme + "://" + host;
    if (!port.empty()) out += ":" + port;
    return out;
}

bool BrowserOrigin::is_loopback() const { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

std::optional<BrowserOrigin> parse_origin(std::string_view text) {
    const auto separator = text.find("://");
    if (separator == std::string_view::npos) return std::nullopt;
    const auto scheme = text.substr(0, separator);
    const auto authority = text.substr(separator + 3);
    if (!valid_scheme(scheme)) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    // Tells "host:" from "host": both leave port empty, but the first has a port to check and is
    // refused for it.
    bool has_port = false;
    // Brackets come first because the colons inside them belong to the address: "[::1]:8080" gives
    // the host "[::1]" and the port "8080".
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        const auto rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            has_port = true;
        }
        if (!valid_ipv6(host)) return std::nullopt;
    } else {
        // Splits at the first colon, so a second one lands in the port and fails there: "a:1:2"
        // leaves "1:2".
        if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            has_port = true;
        }
        if (!valid_name(host)) return std::nullopt;
    }
    if (has_port && !valid_port(port)) return std::nullopt;
    return BrowserOrigin{text::lower_ascii(scheme), text::lower_ascii(host), std::string(port)};
}

std::optional<BrowserOrigin> origin_of_url(std::string_view url) {
    const auto separator = url.find("://");
    if (separator == std::string_view::npos) return std::nullopt;
    const auto end = url.find_first_of("/?#", separator + 3);
    return parse_origin(url.substr(0, end));
}

}  // namespace vantrel::tov
