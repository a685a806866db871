// Reading the agent program during the start-up exchange: every line goes through the session's
// own handling (forwarded to the page, approval requests recorded, stored answers replayed) before
// the exchange looks at it, so nothing the agent program says is lost while the session starts.
#pragma once

#include <cstdint>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// A stage of the exchange as its reads report it: the debug line's message and the two failure
// texts.
struct ReadPhase {
    std::string_view label;
    std::string_view read_failure;
    std::string_view end_of_output;
};

// The end-of-output text of the login phase names the API-key login for every provider.
inline constexpr ReadPhase kLoginPhase{"app-server login", "failed reading app-server login output",
                                       "codex-app-server exited during API-key login"};
inline constexpr ReadPhase kLoginValidationPhase{"ChatGPT login validation",
                                                 "failed reading ChatGPT login validation output",
                                                 "codex-app-server exited during ChatGPT login validation"};
inline constexpr ReadPhase kBootstrapPhase{"app-server bootstrap", "failed reading app-server bootstrap output",
                                           "codex-app-server exited during bootstrap"};

// The next line of the agent program, handled as the running session handles it, then parsed:
// null for a line that is not JSON. A read error fails with the phase's read failure (the read
// error as cause), the end of the output with its end-of-output text; the errors of the handling
// (a send to the page, a write to the agent program) fail it as they are.
boost::asio::awaitable<ErrorOr<json::Value>> auto_answer_during_bootstrap(AgentSession& session,
                                                                          const ReadPhase& phase);

// Whether the message is the answer to the request `id`: an object whose "id" is that
// non-negative integer, written as an integer (not "2", 2.0 or -2).
bool is_answer_to(const json::Value& message, std::uint64_t id);

// Reads in `phase` until the answer to `id` comes; every other message is dropped after its
// handling.
boost::asio::awaitable<ErrorOr<json::Value>> wait_for_answer(AgentSession& session, std::uint64_t id,
                                                             const ReadPhase& phase);

}  // namespace vantrel::tov
