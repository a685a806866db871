// Where each text frame of the running session's page goes: one table routes a frame by its
// "type" to its handler (MCP authorisation, the OpenAI API key, login, configuration); every
// other frame is turn text (the answer to a pending approval, an interrupt, a JSON-RPC message
// for the agent program, or the input of a turn).
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/client_messages/client_frame.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// Handles the frame to the end, every write and send awaited; turn input is the text as it came,
// untrimmed. Fails with the error of a file operation, of the login handling, of a write to the
// agent program or of a send to the page.
boost::asio::awaitable<ErrorOr<void>> handle_client_frame(AgentSession& session, const ClientFrame& frame);

}  // namespace vantrel::tov
