// Command approvals and MCP elicitations of the agent program: shown to the page one at a time,
// answered from the page's words, and answered again from what the page chose "for this
// session". The pure rules (scope keys, annotation, answer shapes) are in message_approvals/.
#pragma once

#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/client_messages/client_frame.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// The processing step, run after every message of the agent program and after the page's frames
// that reach the session's own handling: replays stored answers for the pending request and shows
// the next queued one. Fails with the error of a send to the page or a write to the agent program.
boost::asio::awaitable<ErrorOr<void>> auto_answer_stored_approval(AgentSession& session);

// The page's (trimmed) text as the answer to the pending elicitation, else to the pending command
// approval: when it is one, the pending record is cleared, an answer to remember is stored and the
// answer is written to the agent program, and the result is true. False when nothing is pending
// or the text answers nothing. Fails with the error of the write.
boost::asio::awaitable<ErrorOr<bool>> answer_pending_approval(AgentSession& session, std::string_view text);
// The same for a frame read already.
boost::asio::awaitable<ErrorOr<bool>> answer_pending_approval(AgentSession& session, const ClientFrame& frame);

}  // namespace vantrel::tov
