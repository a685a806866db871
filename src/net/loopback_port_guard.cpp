/*
 * Tells whether a socket address, a host string or a URL leads to a given port on the loopback
 * interface. Numeric hosts are first parsed into binary form, so they share the v4 and v6 tests
 * with the socket addresses. The URL functions compare the port before they look at the host. No
 * name is resolved here, and a null address or text that does not parse as a web URL gives false.
 */
#include "net/loopback_port_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include <fmt/format.h>

#include "base/text/utf8.h"

namespace vantrel::net {

namespace {

// 127.0.0.0/8, and 0.0.0.0: the kernel connects a socket to the unspecified address through the
// loopback interface.
bool is_loopback_v4(const in_addr& address) {
    const std::uint32_t host = ntohl(address.s_addr);
    return (host >> 24) == 127 || host == INADDR_ANY;
}

// ::1 and :: (the same as 0.0.0.0), and the IPv4 ones mapped into IPv6.
bool is_loopback_v6(const in6_addr& address) {
    if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address)) return true;
    if (!IN6_IS_ADDR_V4MAPPED(&address)) return false;
    in_addr mapped{};
    std::memcpy(&mapped, &address.s6_addr[12], sizeof mapped);
    return is_loopback_v4(mapped);
}

}  // namespace

std::string loopback_port_refusal(std::uint16_t port) {
    return fmt::format("connections to port {} on a loopback address are not allowed", port);
}

bool is_loopback_port(const sockaddr* address, socklen_t length, std::uint16_t port) {
    if (!address) return false;
    // The length is checked before the copy, so a truncated sockaddr is not read past its end.
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        sockaddr_in v4{};
        std::memcpy(&v4, address, sizeof v4);
        return ntohs(v4.sin_port) == port && is_loopback_v4(v4.sin_addr);
    }
    if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        return ntohs(v6.sin6_port) == port && is_loopback_v6(v6.sin6_addr);
    }
    return false;
}

bool is_loopback_host(std::string_view host) {
    std::string name = text::lower_ascii(host);
    // Resolvers read "localhost.." as "localhost", however many final dots it has.
    while (name.ends_with('.')) name.pop_back();
    // "[]" is too short to hold an address and falls through to the name test, which gives false.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') {
        in6_addr v6{};
        return inet_pton(AF_INET6, name.substr(1, name.size() - 2).c_str(), &v6) == 1 && is_loopback_v6(v6);
    }
    if (in_addr v4{}; inet_pton(AF_INET, name.c_str(), &v4) == 1) return is_loopback_v4(v4);
    // libcurl names the address it connected to without the brackets.
    if (in6_addr v6{}; inet_pton(AF_INET6, name.c_str(), &v6) == 1) return is_loopback_v6(v6);
    // The dot in the suffix keeps a name such as "mylocalhost" from matching.
    return name == "localhost" || name.ends_with(".localhost");
}

bool names_loopback_port(const url::WebUrl& url, std::uint16_t port) {
    return url.effective_port() == port && is_loopback_host(url.host);
}

bool web_url_names_loopback_port(std::string_view url, std::uint16_t port) {
    const auto parsed = url::parse_web_url(url);
    return parsed && names_loopback_port(*parsed, port);
}

}  // namespace vantrel::net
