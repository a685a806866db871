// The page's requests that the running session answers itself, in this order: MCP
// authorisation, the OpenAI API key (an {"type": "api-key"} frame too: a key is stored, never
// taken for turn input), login, configuration.
#pragma once

#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// True when a stage claimed the text and its answer was sent; false for a text that none of them
// takes. Fails with the error of a file operation, of the login handling or of the send.
boost::asio::awaitable<ErrorOr<bool>> answer_bridge_request(AgentSession& session, std::string_view text);

}  // namespace vantrel::tov
