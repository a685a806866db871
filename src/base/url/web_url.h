// "http:" and "https:" URLs, read once and the same way everywhere: as a browser reads them (the
// URL Standard), with the host in its ASCII form (web_host.h). What a check reads of a URL and
// what is then sent (to libcurl, to a webview) is the one reading, so no sender can find another
// host, port or path in the text than the check found:
//   parse_web_url("  HTTP://ｌｏｃａｌｈｏｓｔ:04875\\a/../b?q#f").href()
//       == "http://localhost:4875/b?q#f"
// Leading and trailing C0 controls and spaces are dropped and tabs and line breaks removed; any
// number of "/" and "\" may stand after the scheme; "\" separates path segments like "/"; "." and
// ".." segments are applied; the port of the scheme itself is left out; what a browser
// percent-encodes in the user information, path, query and fragment is percent-encoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::url {

struct WebUrl {
    std::string scheme;                   // "http" or "https"
    std::string username;                 // percent-encoded, may be empty
    std::string password;                 // percent-encoded, may be empty
    std::string host;                     // ASCII, never empty
    std::optional<std::uint16_t> port;    // none when it is the scheme's own
    std::string path = "/";               // starts with "/"
    std::optional<std::string> query;     // without its "?"
    std::optional<std::string> fragment;  // without its "#"

    // The port connected to: the given one, else 80 or 443.
    [[nodiscard]] std::uint16_t effective_port() const;
    [[nodiscard]] bool has_credentials() const { return !username.empty() || !password.empty(); }
    // "scheme://host[:port]"
    [[nodiscard]] std::string origin() const;
    // The whole URL.
    [[nodiscard]] std::string href() const;

    friend bool operator==(const WebUrl&, const WebUrl&) = default;
};

// An absolute http or https URL. Fails with "relative URL without a base", "not an http or https
// URL", "invalid port number" or the texts of the host (web_host.h).
ErrorOr<WebUrl> parse_web_url(std::string_view input);

// A reference (a redirect's Location, a link) read against the URL it was found at: absolute,
// scheme-relative ("//host/x"), path-absolute ("/x"), path-relative ("x", "../x"), a query or a
// fragment alone. Fails like parse_web_url; a reference to another scheme is "not an http or
// https URL".
ErrorOr<WebUrl> resolve_web_url(const WebUrl& base, std::string_view reference);

}  // namespace vantrel::url
