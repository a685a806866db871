// The running session: the page's frames, the agent program's lines and the server's shutdown,
// taken one at a time in a fair race, each handled to the end (every write and send awaited)
// before the next.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// Runs until the page goes away or the shutdown fires (both end it normally, the shutdown after a
// close frame to the page) or an error ends it: a receive error, a failed send or write, the
// agent program's output failing or ending, or a failed operation of the session's own.
boost::asio::awaitable<ErrorOr<void>> run_agent_session_loop(AgentSession& session);

}  // namespace vantrel::tov
