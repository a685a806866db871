/*
 * Small checks and splitters for parts of a URL, working on views into the caller's text without
 * changing it. Splitting and validating are separate steps: the host and port come back unchecked,
 * and callers apply the port check and their own host rules afterwards.
 */
#include "base/url/url_parts.h"

#include <algorithm>
#include <string>

namespace vantrel::url {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool valid_scheme(std::string_view scheme) {
    if (scheme.empty() || !is_alpha(scheme.front())) return false;
    return std::ranges::all_of(scheme, [](char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; });
}

std::optional<std::string_view> leading_scheme(std::string_view text) {
    // Only the first ":" counts. "/a:b" has no scheme because "/" is not allowed in one, but
    // "localhost:80" yields "localhost".
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view scheme = text.substr(0, colon);
    if (!valid_scheme(scheme)) return std::nullopt;
    return scheme;
}

bool valid_port_digits(std::string_view digits) {
    if (!std::ranges::all_of(digits, is_digit)) return false;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // Length and emptiness are tested before the conversion, because std::stoul throws on an empty
    // text and on a number too large for its type. "00080" has become "80" by now.
    return digits.size() <= 5 && (digits.empty() || std::stoul(std::string(digits)) <= 65535);
}

std::optional<HostAndPort> split_host_port(std::string_view authority) {
    std::size_t host_end = 0;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host_end = close + 1;
        if (host_end < authority.size() && authority[host_end] != ':') return std::nullopt;
    } else {
        // find gives npos without a ":", and min turns that into the full length.
        host_end = std::min(authority.find(':'), authority.size());
    }
    HostAndPort parts{authority.substr(0, host_end), std::nullopt};
    // "h:" gives a port that is present but empty, "h" gives none.
    if (host_end < authority.size()) parts.port = authority.substr(host_end + 1);
    return parts;
}

bool is_single_dot_segment(std::string_view segment) {
    // Setting bit 0x20 maps "E" to "e", so both cases of the escape match.
    return segment == "." || (segment.size() == 3 && segment[0] == '%' && segment[1] == '2' && (segment[2] | 0x20) == 'e');
}

bool is_double_dot_segment(std::string_view segment) {
    if (segment == "..") return true;
    // With one dot escaped the length is 4, with both escaped it is 6.
    if (segment.size() == 4)
        return (segment[0] == '.' && is_single_dot_segment(segment.substr(1))) ||
               (segment[3] == '.' && is_single_dot_segment(segment.substr(0, 3)));
    return segment.size() == 6 && is_single_dot_segment(segment.substr(0, 3)) && is_single_dot_segment(segment.substr(3));
}

}  // namespace vantrel::url
