// The method of an application's HTTP request.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::http {

// The method as it is sent: Unicode white space trimmed at both ends, ASCII letters in upper
// case. Any HTTP token but TRACE and CONNECT is allowed, standard or not. Fails with "invalid
// HTTP method: invalid HTTP method" or "HTTP method <METHOD> is not allowed".
ErrorOr<std::string> parse_http_method(std::string_view text);

}  // namespace vantrel::sdk::http
