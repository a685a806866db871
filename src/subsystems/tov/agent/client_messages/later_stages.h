// The page's text once no request of the session's own took it: the answer to the pending
// approval, an interrupt of the running turn, a JSON-RPC message passed through to the agent
// program, or else the input of a turn.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// Handles the text to the end, every write and send awaited; the turn input is the text as it
// came, untrimmed. Fails with the error of a write to the agent program or a send to the page.
boost::asio::awaitable<ErrorOr<void>> handle_turn_text(AgentSession& session, std::string text);

}  // namespace vantrel::tov
