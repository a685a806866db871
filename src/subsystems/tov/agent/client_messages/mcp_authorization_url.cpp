#include "subsystems/tov/agent/client_messages/mcp_authorization_url.h"

#include <boost/url/parse.hpp>

namespace vantrel::tov {

ErrorOr<void> check_mcp_authorization_url(std::string_view url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) return make_error(Error("invalid MCP authorization URL", Error(parsed.error().message())));
    auto scheme = parsed->scheme_id();
    bool web = scheme == boost::urls::scheme::http || scheme == boost::urls::scheme::https;
    if (!web || !parsed->has_authority() || parsed->encoded_host().empty() || !parsed->encoded_user().empty() ||
        parsed->has_password())
        return make_error("MCP authorization requires an HTTP or HTTPS URL without embedded credentials");
    return {};
}

std::optional<std::string> validate_mcp_authorization_url(const json::Value& message) {
    for (const char* pointer : {"/payload/auth_url", "/payload/authUrl", "/auth_url", "/authUrl"}) {
        json::Value::json_pointer p(pointer);
        if (message.contains(p) && message.at(p).is_string()) return message.at(p).get<std::string>();
    }
    return std::nullopt;
}

}  // namespace vantrel::tov
