// The checks every page call passes before it runs: message shape, key, webview, page.
#include <gtest/gtest.h>

#include "base/json/call_arguments.h"
#include "shell/bridge/bridge_message.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {
namespace {

// The 32-character key that the caller checks expect. The refused keys in the cases below are
// derived from it.
constexpr std::string_view key = "0123456789abcdef0123456789abcdef";

TEST(BridgeMessage, ReadsCommandKeyAndObjectArguments) {
    auto message = read_bridge_message(R"({"key":"k","command":"main_ready","args":{"a":[1,2]}})");
    ASSERT_TRUE(message) << message.error().message;
    EXPECT_EQ(message->key, "k");
    EXPECT_EQ(message->command, "main_ready");
    // The arguments are kept as a json::Node. to_value builds the ordinary JSON value from it for
    // the comparison.
    EXPECT_EQ(message->args.to_value(), nlohmann::json::parse(R"({"a":[1,2]})"));
}

// Large argument values are checked with the message and left as its text for their handler;
// read, they are what the whole reader gives.
TEST(BridgeMessage, LargeArgumentValuesComeUnread) {
    // The string alone is 71680 bytes, enough for the array around it to be left unread, while the
    // short member beside it is read at once.
    const std::string large = std::string(70 * 1024, 'x');
    const std::string text = R"({"key":"k","command":"c","args":{"small":"s","large":[")" + large + R"("]}})";
    auto message = read_bridge_message(text);
    ASSERT_TRUE(message) << message.error().message;
    const auto& members = message->args.members();
    // Guards the indexing below. The members keep the order of the text, so "small" comes first.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].second.kind(), json::Node::Kind::string);
    ASSERT_EQ(members[1].second.kind(), json::Node::Kind::unread);
    // The unread text is the value exactly as the page wrote it, brackets and quotes included.
    EXPECT_EQ(members[1].second.unread_text()->text(), "[\"" + large + "\"]");
    EXPECT_EQ(members[1].second.to_value(), nlohmann::json::array({large}));
    // A fault inside it is the message's fault.
    EXPECT_EQ(read_bridge_message(text.substr(0, text.size() - 4) + ",]}}").error().message, texts::page_call_malformed);
}

TEST(BridgeMessage, AbsentOrNullArgumentsReadAsEmptyObject) {
    for (const char* text : {R"({"key":"k","command":"c"})", R"({"key":"k","command":"c","args":null})"}) {
        auto message = read_bridge_message(text);
        ASSERT_TRUE(message) << text;
        // Both forms give a real object without members, so code that takes arguments needs no
        // separate case for null.
        EXPECT_EQ(message->args.kind(), json::Node::Kind::object) << text;
        EXPECT_TRUE(message->args.members().empty()) << text;
    }
}

TEST(BridgeMessage, ArgumentsThatAreNoObjectNameTheCommand) {
    // The message is well formed here and its command known, so the refusal names the command
    // instead of using the general text for malformed calls.
    for (const char* args : {"[1]", "5", "\"text\"", "true"}) {
        const std::string text = std::string(R"({"key":"k","command":"settings_save","args":)") + args + "}";
        auto message = read_bridge_message(text);
        ASSERT_FALSE(message) << text;
        EXPECT_EQ(message.error().message, "invalid args for command settings_save: expected a JSON object");
    }
}

TEST(BridgeMessage, MalformedMessagesAreRefused) {
    // Broken JSON, JSON that is no object, and a key or command that is absent, of another type
    // or, for the command, empty all give the same text.
    for (const char* text : {"", "null", "[]", "{", R"({"command":"c"})", R"({"key":"k"})", R"({"key":1,"command":"c"})",
                             R"({"key":"k","command":7})", R"({"key":"k","command":""})"}) {
        auto message = read_bridge_message(text);
        ASSERT_FALSE(message) << text;
        EXPECT_EQ(message.error().message, texts::page_call_malformed) << text;
    }
}

TEST(BridgeMessage, AMemberOfTheMessageGivenTwiceIsMalformed) {
    // Repeating the same value is refused too. In the last case the second args is null, which
    // alone would read as absent but still counts as given.
    for (const char* text : {R"({"key":"k","key":"k","command":"c"})", R"({"key":"k","command":"c","command":"d"})",
                             R"({"key":"k","command":"c","args":{},"args":null})"}) {
        auto message = read_bridge_message(text);
        ASSERT_FALSE(message) << text;
        EXPECT_EQ(message.error().message, texts::page_call_malformed) << text;
    }
}

// A link click's message is the URL opener's arguments; the opener itself reads the address.
TEST(LinkMessage, AnObjectIsTheOpenersArgumentsAnythingElseIsMalformed) {
    // The whole object is the argument list: a link message has no key, command or args member
    // around it.
    auto link = read_link_message(R"({"url":"https://example.test/a?b=1"})");
    ASSERT_TRUE(link) << link.error().message;
    // The command name is supplied here because the message has none. CallArguments puts it into
    // its error texts.
    auto url = json::CallArguments(std::string(link_open_command), *link).take<std::string>("url");
    ASSERT_TRUE(url) << url.error().message;
    EXPECT_EQ(*url, "https://example.test/a?b=1");
    // Unlike the args of a page call, null is refused here and does not stand for an empty object.
    for (const char* text : {"", "\"https://example.test\"", "[]", "{", "null"}) {
        auto refused = read_link_message(text);
        ASSERT_FALSE(refused) << text;
        EXPECT_EQ(refused.error().message, texts::page_call_malformed) << text;
    }
}

// The call is read once: the argument reader's positions count from the start of the page's text.
TEST(BridgeMessage, ArgumentErrorsPointIntoThePagesOwnText) {
    auto message = read_bridge_message(R"({"key":"k","command":"settings_save","args":{"request":5,
"other":1,"other":2}})");
    // The message is accepted although "other" appears twice in its arguments. Duplicates are
    // refused at once only among the message's own members; inside args the error comes when that
    // argument is taken.
    ASSERT_TRUE(message) << message.error().message;
    const json::CallArguments arguments(message->command, message->args);
    auto request = arguments.take<std::string>("request");
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error().message, "invalid args `request` for command `settings_save`: invalid type: integer `5`, "
                                       "expected a string at line 1 column 56");
    auto other = arguments.take<int>("other");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message,
              "invalid args `other` for command `settings_save`: duplicate field `other` at line 2 column 19");
}

// One call as the check sees it: the key it carries, the webview it came from, with nullopt for
// one that is not known, and the address of its page.
struct CallerCase {
    const char* name;
    std::string message_key;
    std::optional<std::string> webview;
    std::string url;
    std::optional<std::string_view> refusal;  // empty: accepted
};

class BridgeCallerCheck : public ::testing::TestWithParam<CallerCase> {};

TEST_P(BridgeCallerCheck, AcceptsOnlyKeyedCallsOfOwnPagesInOwnWebviews) {
    const auto& c = GetParam();
    // Built directly and not read from text, so a key of any form, even an empty one, reaches the
    // check.
    BridgeMessage message{c.message_key, "cmd", json::Node::object({}, {})};
    auto checked = check_bridge_caller(message, key, BridgeCaller{c.webview, c.url});
    if (!c.refusal) {
        EXPECT_TRUE(checked) << checked.error().message;
    } else {
        // Stops here if the call was accepted, since there is then no error to read on the next
        // line.
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().message, *c.refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BridgeCallerCheck,
    ::testing::Values(
        CallerCase{"own_page", std::string(key), "main", "vantrel-app://localhost/index.html", std::nullopt},
        CallerCase{"own_page_query", std::string(key), "splash", "vantrel-app://localhost?x=1", std::nullopt},
        CallerCase{"wrong_key", "0123456789abcdef0123456789abcdee", "main", "vantrel-app://localhost/index.html",
                   texts::page_call_bad_key},
        CallerCase{"key_prefix", std::string(key.substr(0, 31)), "main", "vantrel-app://localhost/",
                   texts::page_call_bad_key},
        CallerCase{"empty_key", "", "main", "vantrel-app://localhost/", texts::page_call_bad_key},
        CallerCase{"unknown_webview", std::string(key), std::nullopt, "vantrel-app://localhost/",
                   texts::page_call_unknown_webview},
        CallerCase{"remote_page", std::string(key), "main", "https://example.com/", texts::page_call_foreign_page},
        CallerCase{"other_scheme", std::string(key), "main", "vantrel-ui://localhost/app/index.html",
                   texts::page_call_foreign_page},
        CallerCase{"local_asset_page", std::string(key), "main", "asset://localhost/%2Fhome%2Fu%2Fview%2Findex.html",
                   texts::page_call_foreign_page},
        CallerCase{"lookalike_host", std::string(key), "main", "vantrel-app://localhost.example.com/",
                   texts::page_call_foreign_page},
        CallerCase{"other_port", std::string(key), "main", "vantrel-app://localhost:8080/",
                   texts::page_call_foreign_page},
        CallerCase{"blank", std::string(key), "main", "about:blank", texts::page_call_foreign_page}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::shell
