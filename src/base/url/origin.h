// Origins as browsers send them. An origin is exactly `scheme "://" host [":" port]`, the
// serialization of the Origin header; nothing may follow it, and nothing may stand between
// the scheme and the host (no user info). A Referer is a whole URL, whose origin is what
// stands before its path, query or fragment, read by the same rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::url {

struct BrowserOrigin {
    std::string scheme;  // lower case
    std::string host;    // lower case; an IPv6 address keeps its brackets
    std::string port;    // digits, or empty when the origin names none

    // "scheme://host[:port]"
    [[nodiscard]] std::string text() const;
    // 127.0.0.1, localhost or [::1], and nothing that merely starts with one of them.
    [[nodiscard]] bool is_loopback() const;
};

// The origin in `text`, or nothing when the text is anything more or less than an origin.
std::optional<BrowserOrigin> parse_origin(std::string_view text);

// The origin of an absolute URL (a Referer), or nothing when the URL does not start with one.
std::optional<BrowserOrigin> origin_of_url(std::string_view url);

// The server URL an Origin header names, read leniently: "scheme://authority" without what
// follows it, the text itself when it has no "://", and nothing when it is blank or names no
// authority.
std::optional<std::string> server_url_from_origin(std::string_view origin);

}  // namespace vantrel::url
