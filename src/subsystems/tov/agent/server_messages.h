// What the agent program writes on its standard output, on its way to the client page: every
// line is logged and forwarded, approval requests are annotated and shown one at a time, account
// and MCP server status frames are derived, and the session's turn and approval state follow the
// agent program's notifications.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// Handles one line of the agent program, during the start-up exchange or the running session,
// with every send awaited. Fails only with the error of a send to the page.
boost::asio::awaitable<ErrorOr<void>> handle_app_server_message(AgentSession& session, std::string line);

// Logs the text as sent to the page (protocol log) and sends it as one text frame; the socket's
// error when the send fails. Every frame the session builds for the page goes through here,
// except the pong, the binary-frame error and the close frame.
boost::asio::awaitable<ErrorOr<void>> forward_server_message_to_client(AgentSession& session, std::string text);
// The same for a message at hand as a value: written compactly, and summarised for the log from
// the value rather than from the text read back.
boost::asio::awaitable<ErrorOr<void>> forward_server_message_to_client(AgentSession& session, json::Value message);

}  // namespace vantrel::tov
