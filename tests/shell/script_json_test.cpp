// Payloads pasted into evaluated scripts must stay one expression of data.
#include <gtest/gtest.h>

#include "shell/script_json.h"

namespace vantrel::shell {
namespace {

TEST(ScriptJson, HostileTextStaysInsideItsString) {
    const nlohmann::json payload = {{"text", "</script><script>alert(1)</script>\u2028\u2029\"'\\"}};
    const std::string text = script_json(payload);
    // The loop variable is unsigned because a plain char may be signed; a byte from 0x80 up would
    // then be negative and pass this check.
    for (const unsigned char c : text) EXPECT_LT(c, 0x80) << text;
    // Without any '<' in the output, the "</script>" in the payload cannot close a surrounding
    // script element.
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_EQ(nlohmann::json::parse(text), payload);
}

TEST(ScriptJson, InvalidUtf8IsReplacedNotFatal) {
    // The literal is split because "\xffb" would be read as one hex escape that swallows the b.
    // The lone byte 0xff is not valid UTF-8 and comes out as U+FFFD.
    const std::string text = script_json(nlohmann::json(std::string("a\xff" "b")));
    EXPECT_EQ(text, "\"a\\ufffdb\"");
}

TEST(ScriptJson, RepliesCarryTheValueOrTheFailureText) {
    EXPECT_EQ(reply_json(nlohmann::json{{"b", 1}, {"a", "</x>\u00e9"}}), R"({"ok":{"a":"\u003c/x>\u00e9","b":1}})");
    EXPECT_EQ(reply_json(nlohmann::ordered_json{{"b", 1}, {"a", {{"d", 2}, {"c", 3}}}}),
              R"({"ok":{"b":1,"a":{"d":2,"c":3}}})");
    EXPECT_EQ(reply_json(nlohmann::json(nullptr)), R"({"ok":null})");
    EXPECT_EQ(reply_json(make_error("command x not found <here>")), R"({"err":"command x not found \u003chere>"})");
}

TEST(ScriptJson, DispatchScriptCarriesEventAndPayload) {
    const std::string script = event_dispatch_script("system://lifecycle", {{"kind", "ready"}});
    // The && makes the script do nothing on a page where the object does not exist.
    const std::string prefix = "window.__VANTREL__ && window.__VANTREL__.__dispatch(";
    ASSERT_TRUE(script.starts_with(prefix)) << script;
    ASSERT_TRUE(script.ends_with(");")) << script;
    // The 2 is the length of the closing ");", which leaves only the JSON argument.
    const auto inner = script.substr(prefix.size(), script.size() - prefix.size() - 2);
    EXPECT_EQ(nlohmann::json::parse(inner),
              nlohmann::json::parse(R"({"event":"system://lifecycle","payload":{"kind":"ready"}})"));
}

}  // namespace
}  // namespace vantrel::shell

namespace vantrel::shell {
namespace {

// A payload written as text keeps its members' order; what a script cannot hold is escaped as
// for a value, and the text reads back as the same value.
TEST(ScriptJson, DispatchScriptFromTextKeepsTheOrderAndEscapes) {
    const std::string payload = "{\"b\":1,\"a\":\"</x>\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80\",\"data\":[0,255]}";
    const std::string script = event_dispatch_script_from_text("application://terminal", payload);
    EXPECT_EQ(script,
              "window.__VANTREL__ && window.__VANTREL__.__dispatch({\"event\":\"application://terminal\",\"payload\":"
              "{\"b\":1,\"a\":\"\\u003c/x>\\u00e9\\u2028\\ud83d\\ude00\",\"data\":[0,255]}});");
    // The 11 is the length of ,"payload": and the 3 dropped below is the closing "});", so exactly
    // the payload's text is parsed again.
    const std::string value = script.substr(script.find(",\"payload\":") + 11);
    EXPECT_EQ(nlohmann::ordered_json::parse(value.substr(0, value.size() - 3)), nlohmann::ordered_json::parse(payload));
}

}  // namespace
}  // namespace vantrel::shell
