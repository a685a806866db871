// The start-up exchange with a freshly started agent program: introduce the session, make sure
// the agent program is logged in the way the login selection chose, and have it create the
// conversation thread.
#pragma once

#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

inline constexpr std::string_view kLoginProviderNotSelected = "login provider not selected";

// Runs on the session's task with `session.process` started and the login selection done (the
// session folder, the client uuid and the API key are read from the session). Returns the id of
// the new thread. It sets no time limit and does not watch the shutdown: the caller abandons it
// at a suspension point for those.
boost::asio::awaitable<ErrorOr<std::string>> bootstrap_app_server(AgentSession& session);

}  // namespace vantrel::tov
