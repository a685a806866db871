/*
 * Reads browser origins in two ways. The strict reader splits at "://", then checks scheme, host
 * and port separately; the reader for whole URLs cuts off path, query and fragment and hands the
 * rest to the strict one. The lenient reader validates neither host nor port and only trims the
 * text down to scheme and authority.
 */
#include "base/url/origin.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "base/url/url_parts.h"

namespace vantrel::url {

namespace {

// A host name or IPv4 address as browsers serialize it: labels of letters, digits, "-" and
// "_" between single dots. Percent escapes, user info and anything else are not hosts.
bool valid_name(std::string_view s) {
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            // i - 1 is in range because a leading dot was refused above.
            if (s[i - 1] == '.') return false;
        } else if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

// An IPv6 address in brackets as an origin carries it: hex digits, ":" and "." (an embedded
// IPv4 tail) only.
bool valid_bracketed_ipv6(std::string_view s) {
    // The shortest address that fits is "[::]", with four characters. This checks the characters,
    // not the grouping of the address.
    if (s.size() < 4 || s.front() != '[' || s.back() != ']') return false;
    auto inner = s.substr(1, s.size() - 2);
    if (inner.find(':') == std::string_view::npos) return false;
    return std::ranges::all_of(inner, [](char c) {
        return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
    });
}

struct SchemeAndAuthority {
    std::string_view scheme;
    std::string_view authority;
};

// The scheme before "://" and what follows it up to the first of `ends`.
std::optional<SchemeAndAuthority> split_after_scheme(std::string_view url, std::string_view ends) {
    const auto separator = url.find("://");
    if (separator == std::string_view::npos) return std::nullopt;
    const auto rest = url.substr(separator + 3);
    return SchemeAndAuthority{url.substr(0, separator), rest.substr(0, rest.find_first_of(ends))};
}

}  // namespace

std::string BrowserOrigin::text() const {
    std::string out = scheme + "://" + host;
    if (!port.empty()) out += ":" + port;
    return out;
}

// Compares exact text, so it relies on the lower case that parse_origin produces, and another
// spelling of the same address, such as "[0:0:0:0:0:0:0:1]", does not match.
bool BrowserOrigin::is_loopback() const { return host == "127.0.0.1" || host == "localhost" || host == "[::1]"; }

std::optional<BrowserOrigin> parse_origin(std::string_view text) {
    const auto separator = text.find("://");
    if (separator == std::string_view::npos) return std::nullopt;
    const auto scheme = text.substr(0, separator);
    if (!valid_scheme(scheme)) return std::nullopt;

    const auto parts = split_host_port(text.substr(separator + 3));
    if (!parts) return std::nullopt;
    if (parts->host.starts_with('[') ? !valid_bracketed_ipv6(parts->host) : !valid_name(parts->host))
        return std::nullopt;
    const std::string_view port = parts->port.value_or("");
    if (parts->port && (port.empty() || port.size() > 5 || !valid_port_digits(port))) return std::nullopt;
    return BrowserOrigin{text::lower_ascii(scheme), text::lower_ascii(parts->host), std::string(port)};
}

std::optional<BrowserOrigin> origin_of_url(std::string_view url) {
    const auto parts = split_after_scheme(url, "/?#");
    if (!parts) return std::nullopt;
    return parse_origin(url.substr(0, parts->scheme.size() + 3 + parts->authority.size()));
}

std::optional<std::string> server_url_from_origin(std::string_view origin) {
    std::string_view text = text::trim(origin);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    const auto parts = split_after_scheme(text, "/");
    // A text such as "example.com:8080/" comes back as "example.com:8080".
    if (!parts) return std::string(text);
    if (parts->authority.empty()) return std::nullopt;
    // Case and user information stay as written.
    return fmt::format("{}://{}", parts->scheme, parts->authority);
}

}  // namespace vantrel::url
