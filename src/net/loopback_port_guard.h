// Keeps a client away from one port on the loopback interface (the local server's), whatever
// the URL says: the address libcurl is about to connect to is looked at, so neither a host name
// that resolves to a loopback address nor a redirect gets through.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/url/web_url.h"

namespace vantrel::net {

// The port of the local server (tov-subsystem on 127.0.0.1), which no package reaches.
inline constexpr std::uint16_t local_server_port = 4875;

// "connections to port <port> on a loopback address are not allowed": the detail of an exchange
// that was refused for it.
std::string loopback_port_refusal(std::uint16_t port);

// Whether `address` is `port` on 127.0.0.0/8, ::1 or an IPv4 loopback address mapped into IPv6,
// or on the unspecified address (0.0.0.0, ::), which the kernel connects to the loopback interface.
bool is_loopback_port(const sockaddr* address, socklen_t length, std::uint16_t port);

// Whether a URL's host names the loopback interface by itself: an address of 127.0.0.0/8 or
// [::1] (bracketed or not, IPv4-mapped included), the unspecified address, or "localhost" and
// the names below it (which resolve there without asking any server), with any number of final
// dots; for URLs that a proxy resolves, out of our sight.
bool is_loopback_host(std::string_view host);

// Whether a web URL names `port` (given, or its scheme's own) on a host that is_loopback_host
// takes. A name that only a resolver would turn into a loopback address is not seen here.
bool names_loopback_port(const url::WebUrl& url, std::uint16_t port);

// The same for a URL's text, read as web_url.h reads it (so "http://ｌｏｃａｌｈｏｓｔ:4875" names
// it). False for other schemes and for text that is no such URL.
bool web_url_names_loopback_port(std::string_view url, std::uint16_t port);

}  // namespace vantrel::net
