#include "base/url/browser_url.h"

#include <algorithm>
#include <limits>

#include "base/text/percent_encoding.h"
#include "base/text/url_input.h"
#include "base/text/utf8.h"
#include "base/url/url_parts.h"

namespace vantrel::url {

namespace {

bool is_slash(char c) { return c == '/' || c == '\\'; }

// The length of the scheme and its ":", or 0 when the text begins with none.
std::size_t scheme_end(std::string_view text) {
    const auto scheme = leading_scheme(text);
    return scheme ? scheme->size() + 1 : 0;
}

// An IPv4 part: decimal, "0x" hex or "0" octal; nothing when it is not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned radix = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        radix = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        unsigned digit = 0;
        if (is_digit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (radix == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        if (digit >= radix) return std::nullopt;
        value = value > (std::numeric_limits<std::uint64_t>::max() >> 8) ? std::numeric_limits<std::uint64_t>::max()
                                                                        : value * radix + digit;
    }
    return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos) return parts;
        text.remove_prefix(dot + 1);
    }
}

bool ends_in_number(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && std::ranges::all_of(last, is_digit)) return true;
    return ipv4_number(last).has_value();
}

bool valid_ipv4(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto number = ipv4_number(parts[i]);
        if (!number) return false;
        const bool last = i + 1 == parts.size();
        if (!last && *number > 255) return false;
        if (last && *number >= (std::uint64_t{1} << (8 * (5 - parts.size())))) return false;
    }
    return true;
}

// The address of a domain that valid_ipv4 accepts, in its dotted form: each part a byte, the
// last one filling the bytes that are left.
std::string dotted_ipv4(std::string_view domain) {
    auto parts = split_dots(domain);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    std::uint64_t address = 0;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) address |= *ipv4_number(parts[i]) << (8 * (3 - i));
    address += *ipv4_number(parts.back());
    return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool forbidden_in_domain(unsigned char c) {
    if (c <= 0x20 || c == 0x7F) return true;  // C0 controls, space, DEL
    constexpr std::string_view forbidden = "#%/:<>?@[\\]^|";
    return forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// The host of an http, https or file URL, as a browser accepts it.
ErrorOr<std::string> parse_host(std::string_view input) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']') || !valid_ipv6(input.substr(1, input.size() - 2)))
            return make_error("invalid IPv6 address");
        return std::string(input);
    }
    const std::string domain = text::lower_ascii(text::percent_decode(input));
    if (!text::is_valid_utf8(domain)) return make_error("invalid international domain name");
    if (domain.empty()) return make_error("empty host");
    for (const char c : domain)
        if (forbidden_in_domain(static_cast<unsigned char>(c))) return make_error("invalid domain character");
    if (!ends_in_number(domain)) return domain;
    if (!valid_ipv4(domain)) return make_error("invalid IPv4 address");
    return dotted_ipv4(domain);
}

struct Authority {
    std::string host;
    std::optional<std::uint16_t> port;
};

// "user:password@host:port": the host, and the port when it names one.
ErrorOr<Authority> parse_authority(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    const auto parts = split_host_port(authority);
    if (!parts) return make_error("invalid IPv6 address");
    if (parts->host.empty()) return make_error("empty host");
    std::string host = TRY(parse_host(parts->host));
    if (parts->port && !valid_port_digits(*parts->port)) return make_error("invalid port number");
    Authority parsed{.host = std::move(host), .port = std::nullopt};
    if (parts->port && !parts->port->empty())
        parsed.port = static_cast<std::uint16_t>(std::stoul(std::string(*parts->port)));
    return parsed;
}

// The text up to the first of `stops` (or the end).
std::string_view until_any(std::string_view text, std::string_view stops) {
    return text.substr(0, text.find_first_of(stops));
}

// The authority of an "http:" or "https:" URL: what follows the scheme and its slashes.
ErrorOr<Authority> parse_web_authority(std::string_view input) {
    const std::string url = text::cleaned_url_input(input);
    std::string_view rest = std::string_view(url).substr(scheme_end(url));
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    return parse_authority(until_any(rest, "/\\?#"));
}

bool is_drive_letter(std::string_view text) {
    return text.size() == 2 && is_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool equals_ignoring_case(std::string_view a, std::string_view b) { return text::lower_ascii(a) == b; }
bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
    return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
           equals_ignoring_case(s, "%2e%2e");
}

// The segments of a "file:" URL's `path` (query and fragment already cut off).
void read_file_path(std::string_view path, FileUrl& url) {
    for (;;) {
        const auto slash = path.find_first_of("/\\");
        const bool slash_follows = slash != std::string_view::npos;
        std::string segment(path.substr(0, slash));
        if (is_double_dot(segment)) {
            const bool drive_only = url.segments.size() == 1 && url.segments[0].size() == 2 &&
                                    is_alpha(url.segments[0][0]) && url.segments[0][1] == ':';
            if (!url.segments.empty() && !drive_only) url.segments.pop_back();
            if (!slash_follows) url.segments.emplace_back();
        } else if (is_single_dot(segment)) {
            if (!slash_follows) url.segments.emplace_back();
        } else {
            if (url.segments.empty() && is_drive_letter(segment)) {
                segment[1] = ':';
                url.host.clear();
            }
            url.segments.push_back(std::move(segment));
        }
        if (!slash_follows) return;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view input) {
    const std::string url = text::cleaned_url_input(input);
    const std::size_t end = scheme_end(url);
    if (end == 0) return std::nullopt;
    return text::lower_ascii(std::string_view(url).substr(0, end - 1));
}

ErrorOr<std::string> parse_web_url_host(std::string_view input) {
    return TRY(parse_web_authority(input)).host;
}

ErrorOr<WebEndpoint> parse_web_url_endpoint(std::string_view input) {
    const auto scheme = url_scheme(input);
    if (scheme != "http" && scheme != "https") return make_error("not an http or https URL");
    Authority authority = TRY(parse_web_authority(input));
    const std::uint16_t default_port = *scheme == "http" ? 80 : 443;
    return WebEndpoint{.host = std::move(authority.host), .port = authority.port.value_or(default_port)};
}

ErrorOr<FileUrl> parse_file_url(std::string_view input) {
    const std::string cleaned = text::cleaned_url_input(input);
    std::string_view rest = until_any(std::string_view(cleaned).substr(scheme_end(cleaned)), "?#");
    FileUrl url;
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
        rest.remove_prefix(2);
        const std::string_view host = until_any(rest, "/\\");
        if (is_drive_letter(host)) {
            read_file_path(rest, url);
            return url;
        }
        if (!host.empty()) {
            url.host = TRY(parse_host(host));
            if (url.host == "localhost") url.host.clear();
        }
        rest.remove_prefix(host.size());
    }
    if (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    read_file_path(rest, url);
    return url;
}

}  // namespace vantrel::url
