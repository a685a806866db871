// Request headers are checked before anything is sent: a value with CR, LF or another control
// byte could smuggle a second header or a second request into the connection.
#pragma once

#include <string_view>

#include "base/error.h"

namespace vantrel::net {

// True for a non-empty HTTP token (RFC 9110: letters, digits and ! # $ % & ' * + - . ^ _ ` | ~).
bool is_http_token(std::string_view text);

// A name must be a non-empty HTTP token; a value may hold tabs but no other byte below 0x20
// and no DEL. Fails with "invalid header name `{}`" or "invalid value for header `{}`".
ErrorOr<void> check_header(std::string_view name, std::string_view value);

}  // namespace vantrel::net
