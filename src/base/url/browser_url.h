// URLs of view entries read the way the webview reads them: the scheme of an absolute URL, the
// host of an "http(s):" URL, and the host and path of a "file:" URL (leading and trailing
// control characters and spaces dropped, tabs and line breaks removed, "\" as "/", "." and
// ".." segments applied, "localhost" as no host). Hosts are checked for characters a browser
// refuses, IPv4 and IPv6 forms and ports; non-ASCII domain names are taken as they are (no
// international-name mapping), so only text that is not UTF-8 fails there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::url {

// The scheme, in lower case, when the text begins with one ("FILE:x" gives "file").
std::optional<std::string> url_scheme(std::string_view input);

// The host of a URL of the scheme "http" or "https"; the failure explains why it does not
// parse ("empty host", "invalid port number", ...). An IPv4 address comes in its dotted form,
// whichever way it was written ("0x7f.1" gives "127.0.0.1").
ErrorOr<std::string> parse_web_url_host(std::string_view input);

// Where an "http:" or "https:" URL connects: its host, as parse_web_url_host gives it, and its
// port, the scheme's own (80, 443) when it names none.
struct WebEndpoint {
    std::string host;
    std::uint16_t port = 0;
};
// Fails like parse_web_url_host, and with "not an http or https URL" for any other scheme.
ErrorOr<WebEndpoint> parse_web_url_endpoint(std::string_view input);

struct FileUrl {
    std::string host;                   // empty for none and for "localhost"
    std::vector<std::string> segments;  // the path's segments, percent-encoded as written
};

// A URL of the scheme "file"; query and fragment are dropped.
ErrorOr<FileUrl> parse_file_url(std::string_view input);

}  // namespace vantrel::url
