// Which of the page's texts are requests that the running session answers itself, and where the
// key of an API key update is taken from.
#include "subsystems/tov/agent/client_messages/bridge_requests.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/client_messages/api_key_answers.h"

namespace vantrel::tov {
namespace {

using Kind = BridgeRequestKind;

// The kind comes from the top-level "type" string alone, matched exactly and case-sensitively. An
// "api-key" message without its key is therefore still api_key, while a differently cased or array
// "type" is other.
TEST(BridgeRequests, TellsTheSessionsOwnRequestsApart) {
    struct Case {
        std::string text;
        Kind kind;
    };
    // Whitespace around the JSON is ignored, including the no-break space written as \xc2\xa0. A
    // stray leading character such as the x in x{...} makes the text unparseable, which gives
    // other and not an error.
    const std::vector<Case> cases = {
        {R"({"type":"bridge/mcp/oauth/open","url":"https://a"})", Kind::mcp_oauth_open},
        {" \n {\"type\":\"bridge/mcp/oauth/open\"}\t", Kind::mcp_oauth_open},
        {R"({"type":"bridge/openai-api-key/get"})", Kind::api_key_get},
        {R"({"type":"bridge/openai-api-key/update","key":"k"})", Kind::api_key_update},
        {R"({"type":"api-key","key":"k"})", Kind::api_key},
        {R"({"type":"api-key"})", Kind::api_key},
        {"\n  {\"type\":\"bridge/config/get\"}  \n", Kind::config},
        {"\xc2\xa0{\"type\":\"bridge/config/update\",\"payload\":{}}", Kind::config},
        {R"({"type":"bridge/login/get"})", Kind::other},
        {R"({"type":"Bridge/Config/Get"})", Kind::other},
        {R"({"type":["bridge/config/get"]})", Kind::other},
        {R"({"kind":"bridge/config/get"})", Kind::other},
        {R"(["bridge/config/get"])", Kind::other},
        {R"(x{"type":"bridge/config/get"})", Kind::other},
        {"bridge/config/get", Kind::other},
        {"", Kind::other},
    };
    for (const auto& c : cases) EXPECT_EQ(bridge_request_of(c.text).kind, c.kind) << c.text;
}

// The order is "key", then "payload" as a string or its inner "key", then "config". A value that
// is not a string is skipped: {"key":1,"payload":{"key":"b"}} passes over 1 and gives "b".
TEST(BridgeRequests, TheUpdateKeyIsTheFirstStringInOrder) {
    struct Case {
        const char* message;
        std::optional<std::string> key;
    };
    // Strings come back untrimmed, and an empty one counts as found, so "" and nullopt are
    // different answers.
    const std::vector<Case> cases = {
        {R"({"key":"a","payload":{"key":"b"},"config":"c"})", "a"},
        {R"({"key":1,"payload":{"key":"b"}})", "b"},
        {R"({"payload":" sk-x "})", " sk-x "},
        {R"({"payload":{"key":null},"config":"c"})", "c"},
        {R"({"payload":{"other":"b"}})", std::nullopt},
        {R"({"key":null,"payload":5,"config":["c"]})", std::nullopt},
        {R"({"key":""})", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(api_key_update_key(json::Value::parse(c.message)), c.key) << c.message;
}

}  // namespace
}  // namespace vantrel::tov
