// The URLs the HTTP commands accept: absolute http and https URLs.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::http {

// The URL in its normal form, read as a browser reads it (base/url/web_url.h: the host in its
// ASCII form, "/" for an empty path, the characters a browser escapes percent-encoded), after
// trimming Unicode white space at both ends: what is checked and sent. Fails with
// "invalid HTTP URL: <why>" ("relative URL without a base", "empty host", "invalid port number",
// "invalid international domain name", ...) or "HTTP SDK URLs must use http or https".
ErrorOr<std::string> validate_http_url(std::string_view text);

}  // namespace vantrel::sdk::http
