// The summary line of every protocol message: its kind and id, and nothing of its content.
#include "subsystems/tov/agent/protocol_log.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/log_capture.h"

namespace vantrel::tov {
namespace {

// Checks the summary made of a message and the log line written from it. The parameterised suite
// runs summarize_message_text on one text per case and compares the type and id. The ProtocolLog
// tests send messages through both logging functions, one taking raw text and one a parsed value,
// and read the lines back through a LogCapture. The last of them searches the log for pieces of
// message content.
struct SummaryCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* text;
    const char* message_type;
    // Empty optional when the text is not JSON, but an empty string when it is JSON without an id.
    // The log keeps the two apart.
    std::optional<std::string> message_id;
};

class MessageSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(MessageSummary, NamesTheKindAndTheId) {
    const SummaryCase& c = GetParam();
    const ProtocolSummary summary = summarize_message_text(c.text);
    EXPECT_EQ(summary.message_type, c.message_type);
    EXPECT_EQ(summary.message_id, c.message_id);
}

// type wins over method, method over result, and result over error. A member that should be text
// but is not is passed over, so type 5 gives way to "turn/started". The id is written as compact
// JSON, which is why "abc" keeps its quotes and a null id reads "null".
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageSummary,
    ::testing::Values(
        SummaryCase{"answer", R"({"id":4,"result":{"ok":true}})", "response", "4"},
        SummaryCase{"answer_with_result_and_error", R"({"error":{},"id":4,"result":1})", "response", "4"},
        SummaryCase{"error_answer", R"({"error":{"code":-32600},"id":"abc"})", "error", R"("abc")"},
        SummaryCase{"bridge_frame", R"({"payload":{},"type":"bridge/session-ready"})", "bridge/session-ready", ""},
        SummaryCase{"type_that_is_a_number", R"({"method":"turn/started","type":5})", "turn/started", ""},
        SummaryCase{"type_before_method", R"({"method":"m","type":"t"})", "t", ""},
        SummaryCase{"event_after_a_method_that_is_no_text", R"({"event":"ev","method":7})", "ev", ""},
        SummaryCase{"method_before_result", R"({"id":9,"method":"item/started","result":{}})", "item/started", "9"},
        SummaryCase{"null_id", R"({"id":null,"method":"m"})", "m", "null"},
        SummaryCase{"object_id_compact_and_sorted", R"({"id":{ "b" : 1, "a" : [ 2 ] },"method":"m"})", "m",
                    R"({"a":[2],"b":1})"},
        SummaryCase{"empty_object", "{}", "unknown", ""},
        SummaryCase{"array", R"([{"type":"t"}])", "unknown", ""},
        SummaryCase{"number", "5", "unknown", ""},
        SummaryCase{"text", R"("hello")", "unknown", ""},
        SummaryCase{"bare_word", "hello", "non-json", std::nullopt},
        SummaryCase{"empty_text", "", "non-json", std::nullopt},
        SummaryCase{"cut_short", R"({"id":1,"method")", "non-json", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolLog, WritesOneInfoLineWithTheFourFields) {
    // Has to exist before the first message is logged, since it catches what is written to
    // standard error during its lifetime.
    testing::LogCapture capture;
    log_protocol_message(kReceived, kClientPeer, R"({"id":7,"method":"turn/start","params":{"input":"hi"}})");
    summarize_protocol_message(kSent, kAppServerPeer, json::Value::parse(R"({"type":"bridge/error"})"));
    log_protocol_message(kReceived, kAppServerPeer, "not json");
    const std::string text = capture.text();
    // The newline in the searched text matters: it proves that the line ends after the id and that
    // no params follow.
    EXPECT_NE(text.find(" INFO vantrel::tov::agent::app_server_process: TOV protocol message direction=received "
                        "peer=agent-client message_type=turn/start message_id=7\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(": TOV protocol message direction=sent peer=codex-app-server message_type=bridge/error "
                        "message_id=\n"),
              std::string::npos)
        << text;
    // No message_id field at all, unlike the line above, where it is present and empty.
    EXPECT_NE(text.find(": TOV protocol message direction=received peer=codex-app-server message_type=non-json\n"),
              std::string::npos)
        << text;
}

TEST(ProtocolLog, NeverWritesTheContentOfAMessage) {
    testing::LogCapture capture;
    // params has a type of its own, but the summary reads the outer members and so names the
    // method.
    const json::Value login = json::Value::parse(
        R"({"id":2,"method":"account/login/start","params":{"apiKey":"sk-very-secret","type":"apiKey"}})");
    summarize_protocol_message(kSent, kAppServerPeer, login);
    log_protocol_message(kReceived, kClientPeer, R"({"key":"sk-page-secret","type":"api-key"})");
    log_protocol_message(kReceived, kClientPeer, R"({"cookie":"session=sk-cookie","type":"init"})");
    const std::string text = capture.text();
    EXPECT_NE(text.find("message_type=account/login/start message_id=2"), std::string::npos) << text;
    // The made-up secrets all begin with "sk-", so one search covers them. The check before it
    // shows that the log was not simply empty.
    EXPECT_EQ(text.find("sk-"), std::string::npos) << text;
}

}  // namespace
}  // namespace vantrel::tov
