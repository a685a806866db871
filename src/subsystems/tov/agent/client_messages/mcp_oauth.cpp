/*
 * Opens the authorization URL of a page's request in the browser and reports the outcome as one
 * reply. open_authorization stops at the first failure and returns it as an error;
 * answer_mcp_oauth_open turns that result into the payload, so its callers have a frame to send in
 * either case.
 */
#include "subsystems/tov/agent/client_messages/mcp_oauth.h"

#include <optional>
#include <string>

#include "base/error.h"
#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/session/bootstrap/login/browser.h"
#include "subsystems/tov/agent/client_messages/mcp_authorization_url.h"

namespace vantrel::tov {

namespace {

// Takes the message by reference, which holds because answer_mcp_oauth_open owns it and awaits
// this to the end.
boost::asio::awaitable<ErrorOr<void>> open_authorization(const AgentSessionDirs& dirs, const json::Value& message,
                                                         std::filesystem::path session_folder) {
    const auto url = message.find("url");
    if (url == message.end() || !url->is_string()) co_return make_error(std::string(kMcpLoginNeedsUrl));
    std::string address = CO_TRY(check_mcp_authorization_url(url->get<std::string>()));
    co_return co_await open_external_login(dirs, "mcp", std::move(session_folder), std::move(address), std::nullopt);
}

}  // namespace

boost::asio::awaitable<json::Value> answer_mcp_oauth_open(const AgentSessionDirs& dirs, json::Value message,
                                                          std::filesystem::path session_folder) {
    const auto opened = co_await open_authorization(dirs, message, std::move(session_folder));
    const auto id = message.find("id");
    // Success gives a null error. A request with the id 7 and no "url" gives "id" 7, "success"
    // false and kMcpLoginNeedsUrl as the "error".
    json::Value error = opened ? json::Value(nullptr) : json::Value(opened.error().message);
    co_return json::Value{{"id", id == message.end() ? json::Value(nullptr) : *id},
                          {"payload", {{"error", std::move(error)}, {"success", opened.has_value()}}},
                          {"type", "bridge/mcp/oauth/opened"}};
}

}  // namespace vantrel::tov
