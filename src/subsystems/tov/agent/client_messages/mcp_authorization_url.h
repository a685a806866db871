// The address of an MCP server's authorisation as a page or the agent program gives it, and the
// check it must pass before the user's browser opens it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

// An absolute http or https URL with a host and no embedded credentials, as the browser that
// opens it reads it: its canonical href is what the opener is handed, never the text itself.
// A URL at the local server (its port on a loopback host) is refused: the server's own pages
// are the agent's artifacts, which nobody vouches for.
ErrorOr<std::string> check_mcp_authorization_url(std::string_view url);
// The authorization URL of a message: "/payload/auth_url", "/payload/authUrl", then the
// top-level "auth_url" and "authUrl", the first that is a string.
std::optional<std::string> validate_mcp_authorization_url(const json::Value& message);

}  // namespace vantrel::tov
