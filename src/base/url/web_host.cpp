#include "base/url/web_host.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/text/percent_encoding.h"
#include "base/url/domain_to_ascii.h"
#include "base/url/url_parts.h"

namespace vantrel::url {

namespace {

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

// The labels of a domain, a final empty one (a trailing dot) left out.
std::vector<std::string_view> labels(std::string_view domain) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto dot = domain.find('.');
        parts.push_back(domain.substr(0, dot));
        if (dot == std::string_view::npos) break;
        domain.remove_prefix(dot + 1);
    }
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts;
}

// A domain whose last label is a number is an IPv4 address, or nothing valid at all.
bool ends_in_number(std::string_view domain) {
    const std::string_view last = labels(domain).back();
    if (last.empty()) return false;
    if (std::ranges::all_of(last, is_digit)) return true;
    return ipv4_number(last).has_value();
}

// The dotted form of an IPv4 address: each part a byte, the last one filling the bytes left.
ErrorOr<std::string> parse_ipv4(std::string_view domain) {
    const auto parts = labels(domain);
    if (parts.size() > 4) return make_error("invalid IPv4 address");
    std::uint64_t address = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto number = ipv4_number(parts[i]);
        if (!number) return make_error("invalid IPv4 address");
        const bool last = i + 1 == parts.size();
        if (!last && *number > 255) return make_error("invalid IPv4 address");
        if (last && *number >= (std::uint64_t{1} << (8 * (5 - parts.size())))) return make_error("invalid IPv4 address");
        address += last ? *number : *number << (8 * (3 - i));
    }
    return fmt::format("{}.{}.{}.{}", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                       address & 0xFF);
}

// An IPv6 address (without its brackets) in the URL Standard's form: hex pieces without leading
// zeros, the first longest run of two or more zero pieces written "::".
ErrorOr<std::string> parse_ipv6(std::string_view text) {
    in6_addr address{};
    if (inet_pton(AF_INET6, std::string(text).c_str(), &address) != 1)
        return make_error("invalid IPv6 address");
    std::array<unsigned, 8> pieces{};
    for (std::size_t i = 0; i < pieces.size(); ++i)
        pieces[i] = (unsigned{address.s6_addr[2 * i]} << 8) | address.s6_addr[2 * i + 1];
    std::size_t run_start = pieces.size(), run_length = 1;
    for (std::size_t i = 0; i < pieces.size();) {
        std::size_t end = i;
        while (end < pieces.size() && pieces[end] == 0) ++end;
        if (end - i > run_length) {
            run_start = i;
            run_length = end - i;
        }
        i = end == i ? i + 1 : end;
    }
    std::string out = "[";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i == run_start) {
            out += i == 0 ? "::" : ":";
            i += run_length - 1;
            continue;
        }
        out += fmt::format("{:x}", pieces[i]);
        if (i + 1 < pieces.size()) out += ':';
    }
    return out + "]";
}

bool forbidden_in_domain(unsigned char c) {
    if (c <= 0x20 || c == 0x7F) return true;  // C0 controls, space, DEL
    constexpr std::string_view forbidden = "#%/:<>?@[\\]^|";
    return forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

ErrorOr<std::string> parse_web_host(std::string_view input) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']')) return make_error("invalid IPv6 address");
        return parse_ipv6(input.substr(1, input.size() - 2));
    }
    if (input.empty()) return make_error("empty host");
    const std::string domain = TRY(domain_to_ascii(text::percent_decode(input)));
    if (domain.empty()) return make_error("empty host");
    for (const char c : domain)
        if (forbidden_in_domain(static_cast<unsigned char>(c))) return make_error("invalid domain character");
    if (ends_in_number(domain)) return parse_ipv4(domain);
    return domain;
}

}  // namespace vantrel::url
