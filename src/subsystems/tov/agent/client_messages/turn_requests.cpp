/*
 * Builds the JSON requests that start, steer or interrupt a turn, without sending them.
 * session.current_turn_id selects the form, and building a request uses up an id even if the
 * caller then fails to write it.
 */
#include "subsystems/tov/agent/client_messages/turn_requests.h"

#include <string>

namespace vantrel::tov {

json::Value build_turn_input_request(AgentSession& session, std::string_view input) {
    json::Value params{{"input", json::Value::array({{{"text", std::string(input)}, {"type", "text"}}})},
                       {"threadId", session.thread_id}};
    const char* method = "turn/start";
    // With the turn "t1" running, the request becomes "turn/steer" with "expectedTurnId" "t1";
    // with none it stays "turn/start" and has no such member.
    if (session.current_turn_id) {
        params["expectedTurnId"] = *session.current_turn_id;
        method = "turn/steer";
    }
    return json::Value{{"id", session.take_request_id()}, {"method", method}, {"params", std::move(params)}};
}

std::optional<json::Value> build_turn_interrupt_request(AgentSession& session) {
    if (!session.current_turn_id) return std::nullopt;
    return json::Value{{"id", session.take_request_id()},
                       {"method", "turn/interrupt"},
                       {"params", {{"threadId", session.thread_id}, {"turnId", *session.current_turn_id}}}};
}

}  // namespace vantrel::tov
