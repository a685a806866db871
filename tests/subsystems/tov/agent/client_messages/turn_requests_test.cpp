// The session's turn requests: a new turn or a steer of the running one, and the interrupt, each
// with the next request id.
#include "subsystems/tov/agent/client_messages/turn_requests.h"

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

// Whether current_turn_id is set picks the method. Both kinds draw on the session's one id
// counter, hence 6 and then 7, and the text is sent untrimmed.
TEST(TurnRequests, InputStartsATurnOrSteersTheRunningOneAndLeavesTheStateAlone) {
    AgentSession session;
    session.thread_id = "thread-1";
    EXPECT_EQ(json::write(build_turn_input_request(session, " hi ")),
              R"({"id":6,"method":"turn/start","params":{"input":[{"text":" hi ","type":"text"}],"threadId":"thread-1"}})");
    // Building the start request does not mark a turn as running; the test sets the id by hand to
    // reach the steer case.
    EXPECT_FALSE(session.current_turn_id);
    session.current_turn_id = "turn-9";
    // A steer names the turn it is meant for in expectedTurnId, taken from current_turn_id.
    EXPECT_EQ(json::write(build_turn_input_request(session, "more")),
              R"({"id":7,"method":"turn/steer","params":{"expectedTurnId":"turn-9",)"
              R"("input":[{"text":"more","type":"text"}],"threadId":"thread-1"}})");
    EXPECT_EQ(session.current_turn_id, "turn-9");
}

// Without a turn the builder returns an empty result and leaves the counter alone, so the first
// real interrupt still gets id 6.
TEST(TurnRequests, AnInterruptNeedsARunningTurn) {
    AgentSession session;
    session.thread_id = "thread-1";
    EXPECT_FALSE(build_turn_interrupt_request(session));
    EXPECT_EQ(session.next_request_id, kFirstSessionRequestId) << "no id is taken without a turn";
    session.current_turn_id = "turn-2";
    const auto request = build_turn_interrupt_request(session);
    ASSERT_TRUE(request);
    EXPECT_EQ(json::write(*request),
              R"({"id":6,"method":"turn/interrupt","params":{"threadId":"thread-1","turnId":"turn-2"}})");
    EXPECT_EQ(session.current_turn_id, "turn-2") << "the agent program reports the turn's end";
}

}  // namespace
}  // namespace vantrel::tov
