// The session's own requests about turns: the page's text as the input of a new turn or of the
// running one, and the interrupt of the running turn. Each takes the next request id.
#pragma once

#include <optional>
#include <string_view>

#include "base/json/value.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

inline constexpr std::string_view kNoActiveTurn = "No active turn to interrupt.";

// "turn/start" on the session's thread with no turn running, else "turn/steer" of the running
// turn ("expectedTurnId"); the input is one text item. The turn state is left as it is: only the
// agent program's notifications move it.
json::Value build_turn_input_request(AgentSession& session, std::string_view input);

// "turn/interrupt" of the running turn; none (and no id taken) when no turn runs.
std::optional<json::Value> build_turn_interrupt_request(AgentSession& session);

}  // namespace vantrel::tov
