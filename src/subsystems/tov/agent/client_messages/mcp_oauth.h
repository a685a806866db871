// The page's request to authorise an MCP server: the authorization URL is checked and opened in
// the user's browser, and the page is told how that went.
#pragma once

#include <filesystem>

#include <boost/asio/awaitable.hpp>

#include "base/json/value.h"

namespace vantrel::tov {

class AgentSessionDirs;

inline constexpr std::string_view kMcpLoginNeedsUrl = "MCP login requires an authorization URL";

// {"id": the request's "id" or null, "payload": {"error": message or null, "success": bool},
// "type": "bridge/mcp/oauth/opened"}. A missing URL, a rejected one and a failure to open it are
// all answered in the payload.
// The page is looked up in `dirs` by its session folder.
boost::asio::awaitable<json::Value> answer_mcp_oauth_open(const AgentSessionDirs& dirs, json::Value message,
                                                          std::filesystem::path session_folder);

}  // namespace vantrel::tov
