// A one-line debugging description of a response, for error reports.
#pragma once

#include <string>
#include <string_view>

#include "net/http_client.h"

namespace vantrel::net {

// The text between double quotes, with '"' and '\' escaped by a backslash, tab, CR, LF and NUL
// as \t, \r, \n, \0, and other control characters as \u{XX}.
std::string debug_quoted(std::string_view text);

// Response { url: "http://h/p", status: 404, headers: {"content-type": "text/html"} }
std::string describe_response(const Response& response);

}  // namespace vantrel::net
