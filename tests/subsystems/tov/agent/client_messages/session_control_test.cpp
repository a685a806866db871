// Which of the page's texts interrupt the running turn, which go to the agent program as they are,
// and which become turn input.
#include "subsystems/tov/agent/client_messages/session_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

using TextKind = TurnText::Kind;

// Either field is enough: an unrelated "type" does not stop "command" from matching, and a
// "method" beside them does not turn the object into something else. Values are case-sensitive and
// must be strings.
TEST(SessionControl, RecognisesInterruptObjectsByTypeThenCommand) {
    struct Case {
        const char* value;
        bool control;
    };
    // The two fields have separate vocabularies in these rows: the "bridge/" names belong to
    // "type", the bare words to "command". A bare JSON string or an array is no control object,
    // even when it holds a matching word.
    const std::vector<Case> cases = {
        {R"({"type":"bridge/interrupt"})", true},
        {R"({"type":"bridge/abort"})", true},
        {R"({"command":"interrupt"})", true},
        {R"({"command":"abort"})", true},
        {R"({"type":"other","command":"abort"})", true},
        {R"({"type":"bridge/interrupt","method":"x"})", true},
        {R"({"type":"Bridge/Interrupt"})", false},
        {R"({"type":["bridge/interrupt"]})", false},
        {R"({"command":"stop"})", false},
        {R"({"command":1})", false},
        {R"(["bridge/interrupt"])", false},
        {R"("abort")", false},
        {R"({})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_session_control(json::Value::parse(c.value)), c.control) << c.value;
}

// The presence of the key decides, not its value, so {"method":null} and {"error":false} both
// count. An "id" with "params" alone does not, and neither does an array holding a message.
TEST(SessionControl, AJsonRpcMessageHasAMethodResultOrError) {
    struct Case {
        const char* value;
        bool rpc;
    };
    const std::vector<Case> cases = {
        {R"({"method":"x"})", true},
        {R"({"method":null})", true},
        {R"({"result":{}})", true},
        {R"({"error":false})", true},
        {R"({"id":1,"params":{}})", false},
        {R"({"type":"chat"})", false},
        {R"([{"method":"x"}])", false},
        {R"(null)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_json_rpc_message(json::Value::parse(c.value)), c.rpc) << c.value;
}

// The caller must trim first. Plain words are compared whole and case-sensitively, so "abort now"
// stays input for the agent.
TEST(SessionControl, ClassifiesTrimmedTexts) {
    struct Case {
        std::string trimmed;
        TextKind kind;
    };
    // Interrupts are tested before JSON-RPC: an object with "type":"bridge/interrupt" and
    // "method":"turn/start" interrupts and is not passed through. Whatever fits neither, including
    // broken JSON such as {"method": and the quoted string "abort", falls back to input, so no
    // text is rejected.
    const std::vector<Case> cases = {
        {"abort", TextKind::interrupt},
        {"/abort", TextKind::interrupt},
        {"interrupt", TextKind::interrupt},
        {"/interrupt", TextKind::interrupt},
        {"Abort", TextKind::input},
        {"INTERRUPT", TextKind::input},
        {"abort now", TextKind::input},
        {"", TextKind::input},
        {"hello", TextKind::input},
        {R"({"type":"bridge/interrupt","method":"turn/start"})", TextKind::interrupt},
        {R"({"command":"abort"})", TextKind::interrupt},
        {R"({"method":"fake/echo","id":9})", TextKind::pass_through},
        {R"({"id":9,"result":{}})", TextKind::pass_through},
        {R"({"type":"unknown"})", TextKind::input},
        {R"({"method":)", TextKind::input},
        {R"([{"method":"x"}])", TextKind::input},
        {R"("abort")", TextKind::input},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_turn_text(c.trimmed).kind, c.kind) << c.trimmed;
}

// The message is kept as a parsed value, so writing it again sorts the keys: params {"b":1,"a":2}
// comes out as {"a":2,"b":1}. Compare content, not the page's original bytes.
TEST(SessionControl, APassedThroughMessageIsTheParsedObject) {
    const auto text = classify_turn_text(R"({"method":"x","params":{"b":1,"a":2}})");
    ASSERT_EQ(text.kind, TextKind::pass_through);
    EXPECT_EQ(json::write(text.message), R"({"method":"x","params":{"a":2,"b":1}})");
}

}  // namespace
}  // namespace vantrel::tov
