// The start-up exchange with the agent program, raced against the server's shutdown, the page
// going away and a deadline. The exchange runs as a task of its own on the session's strand so
// that it can be abandoned at any of its waits; it has always ended before this returns.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// The thread id; none when the page went away first (the session then ends as it does when the
// page leaves a running session). Fails with the exchange's own error, "timed out waiting for
// codex-app-server to create a thread; ..." once `limit` has passed, or, after a close frame
// to the page, "agent session shutdown during bootstrap".
boost::asio::awaitable<ErrorOr<std::optional<std::string>>> bootstrap_within(AgentSession& session,
                                                                             std::chrono::steady_clock::duration limit);

}  // namespace vantrel::tov
