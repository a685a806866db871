/*
 * Finds an authorization URL in a message and checks an address before it is handed on for
 * opening. The two functions are independent: finding a URL does not check it.
 */
#include "subsystems/tov/agent/client_messages/mcp_authorization_url.h"

#include "base/url/browser_url.h"
#include "base/url/web_url.h"
#include "net/loopback_port_guard.h"

namespace vantrel::tov {

ErrorOr<std::string> check_mcp_authorization_url(std::string_view url) {
    const auto scheme = url::url_scheme(url);
    const bool web = scheme == "http" || scheme == "https";
    // The address is read as the browser that opens it reads it.
    const auto parsed = url::parse_web_url(url);
    // A failed parse of another scheme, such as "ftp:", is let through here to get the more exact
    // message below.
    if (!parsed && (!scheme || web))
        return make_error(Error("invalid MCP authorization URL", Error(parsed.error().message)));
    // The order of the test matters: a web scheme that failed to parse has already returned, so
    // parsed holds a value whenever its right side runs.
    if (!web || parsed->has_credentials())
        return make_error("MCP authorization requires an HTTP or HTTPS URL without embedded credentials");
    if (net::names_loopback_port(*parsed, net::local_server_port))
        return make_error(Error("MCP authorization URL refused", Error(net::loopback_port_refusal(net::local_server_port))));
    return parsed->href();
}

std::optional<std::string> validate_mcp_authorization_url(const json::Value& message) {
    for (const char* pointer : {"/payload/auth_url", "/payload/authUrl", "/auth_url", "/authUrl"}) {
        json::Value::json_pointer p(pointer);
        // A path whose value is no string is skipped, and the search goes on with the next.
        if (message.contains(p) && message.at(p).is_string()) return message.at(p).get<std::string>();
    }
    return std::nullopt;
}

}  // namespace vantrel::tov
