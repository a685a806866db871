// Approval records: what a request's annotation says about remembered answers, and whether a
// request is shown at once or waits behind the pending one.
#include "subsystems/tov/agent/message_approvals/registration.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

// Builds approval records from request text and looks at the annotation inside them, then
// registers records on a session. record_of chains the steps the tests share: parse, recognise,
// build the record with the stored answers. bridge_of reads the annotation from either kind of
// record. The last test feeds records to register_approval_request and follows the pending slots
// and the queue.
json::Value bridge_of(const ApprovalRecord& record) {
    return std::visit([](const auto& r) { return r.message["params"]["_bridge"]; }, record);
}

const std::string kCommand = R"({"id":5,"method":"item/commandExecution/requestApproval","params":{"command":"ls"}})";
// Stored answers are found by this exact text, so it must stay in step with kCommand; cwd and
// reason are null because that request has neither.
const std::string kCommandKey = R"(command_execution:{"command":"ls","cwd":null,"reason":null})";
// There is no mode here, so the record falls back to "form". The 1 among the persist options is
// not text and gets dropped.
const std::string kElicitation =
    R"({"id":6,"method":"mcpServer/elicitation/request","params":{"serverName":"s","_meta":{"codex_approval_kind":)"
    R"("mcp_tool_call","tool_name":"t","persist":["session",1,"always"]}}})";

// Dereferences the recognised request unchecked, so the message has to be an approval request with
// a usable id.
ApprovalRecord record_of(const std::string& message, const StoredAnswers& stored) {
    const json::Value value = json::Value::parse(message);
    return approval_record(*recognize_approval_request(value), value, stored);
}

TEST(Registration, ARememberedChoiceAppliesOnlyToItsOwnKindKeyAndMode) {
    struct Case {
        const char* name;
        std::string message;
        StoredAnswers stored;
        json::Value remembered;  // null for none
    };
    // StoredAnswers is filled with elicitations first and commands second. An elicitation entry is
    // key, mode, choice; a command entry is key, decision.
    const std::vector<Case> cases = {
        {"command, nothing stored", kCommand, {}, nullptr},
        {"command, acceptForSession", kCommand, {{}, {{kCommandKey, "acceptForSession"}}}, "acceptForSession"},
        {"command, another decision first", kCommand, {{}, {{kCommandKey, "decline"}, {kCommandKey, "acceptForSession"}}},
         nullptr},
        {"command, an elicitation's answer for the key", kCommand, {{{kCommandKey, "form", "always"}}, {}}, nullptr},
        {"elicitation, its key and mode", kElicitation, {{{"mcp_tool_call:s:t", "form", "always"}}, {}}, "always"},
        {"elicitation, another mode", kElicitation, {{{"mcp_tool_call:s:t", "url", "always"}}, {}}, nullptr},
        {"elicitation, a command's decision for the key", kElicitation,
         {{}, {{"mcp_tool_call:s:t", "acceptForSession"}}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const json::Value bridge = bridge_of(record_of(c.message, c.stored));
        EXPECT_EQ(bridge["rememberedChoice"], c.remembered);
        // The flag follows from the choice: it is true exactly when rememberedChoice is not null.
        EXPECT_EQ(bridge["alreadyAnswered"], !c.remembered.is_null());
    }
}

TEST(Registration, AnElicitationsRecordHoldsItsModeAndTextPersistOptions) {
    const auto record = std::get<ElicitationRecord>(record_of(kElicitation, {}));
    EXPECT_EQ(record.mode, "form");
    EXPECT_EQ(record.scope_key, "mcp_tool_call:s:t");
    EXPECT_EQ(record.persist_options, (std::vector<std::string>{"session", "always"}));
    EXPECT_EQ(record.request_id, 6);
    EXPECT_EQ(record.message["params"]["_bridge"]["acceptedChoices"],
              json::Value::parse(R"(["accept","decline","cancel","session","always"])"));
}

TEST(Registration, ARequestIsShownOnlyWhenNothingIsPending) {
    AgentSession session;
    const auto shown = register_approval_request(session, record_of(kElicitation, {}));
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["id"], 6);
    ASSERT_TRUE(session.pending_elicitation);
    EXPECT_EQ(session.pending_elicitation->request_id, 6);

    // The pending elicitation holds back a command too, since a request of either kind blocks
    // both.
    EXPECT_FALSE(register_approval_request(session, record_of(kCommand, {})));
    EXPECT_FALSE(session.pending_command_approval) << "at most one request is pending";
    ASSERT_EQ(session.approval_queue.size(), 1u);

    // Emptying the slot by hand leaves the queued command where it is. Registration looks at the
    // pending slots and not at the queue, so the next command is shown at once although an older
    // one still waits; the elicitation after it then makes the queue two long.
    session.pending_elicitation.reset();
    EXPECT_TRUE(register_approval_request(session, record_of(kCommand, {})));
    ASSERT_TRUE(session.pending_command_approval);
    EXPECT_EQ(session.pending_command_approval->scope_key, kCommandKey);
    EXPECT_FALSE(register_approval_request(session, record_of(kElicitation, {})));
    EXPECT_EQ(session.approval_queue.size(), 2u);
}

}  // namespace
}  // namespace vantrel::tov
