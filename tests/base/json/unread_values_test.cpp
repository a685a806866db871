// Values that a reader of a large message leaves as their checked text: which ones, what they
// read as later, and that anything the whole reader refuses is still refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/json/call_arguments.h"
#include "base/json/node.h"

namespace vantrel::json {
namespace {

ErrorOr<Node> parse_leaving(const std::string& text, std::size_t depth, std::size_t min_bytes) {
    return parse(std::make_shared<const std::string>(text), ParseOptions{depth, min_bytes});
}

TEST(UnreadValues, LargeValuesAtTheDepthStayTheirTextAndReadAsTheWholeReaderReadsThem) {
    const std::string text = "{\"big\": [1, {\"b\": \"x\\u00e9\", \"a\": [true, null]}, -0, 2.5e3],\n"
                             " \"text\": \"line\\none \\ud83d\\ude00\", \"small\": [1], \"n\": 12345678,\n"
                             " \"obj\": {\"k\": {\"deep\": \"" + std::string(40, 'z') + "\"}}}";
    const auto whole = parse(text);
    ASSERT_TRUE(whole) << whole.error().message;
    const auto leaving = parse_leaving(text, 1, 10);
    ASSERT_TRUE(leaving) << leaving.error().message;
    ASSERT_EQ(leaving->members().size(), whole->members().size());
    for (std::size_t i = 0; i < whole->members().size(); ++i) {
        const auto& [name, node] = leaving->members()[i];
        const Node& expected = whole->members()[i].second;
        const bool large = name == "big" || name == "text" || name == "obj";
        ASSERT_EQ(node.kind() == Node::Kind::unread, large) << name;
        EXPECT_EQ(node.position(), expected.position()) << name;
        EXPECT_EQ(node.to_value(), expected.to_value()) << name;
        EXPECT_EQ(node.describe(), expected.describe()) << name;
        if (!large) continue;
        const std::string_view taken = node.unread_text()->text();
        EXPECT_EQ(text.find(taken), text.find(name == "obj" ? "{\"k\"" : name == "big" ? "[1, {" : "\"line")) << name;
        // Read later, its nodes have the places they have in the whole message.
        const auto tree = node.read();
        ASSERT_TRUE(tree) << name;
        const Node& inner = tree->kind() == Node::Kind::object ? tree->members()[0].second : *tree;
        const Node& expected_inner = expected.kind() == Node::Kind::object ? expected.members()[0].second : expected;
        EXPECT_EQ(inner.position(), expected_inner.position()) << name;
    }
    // Only the values at the depth named stay unread; deeper ones are built.
    const auto deeper = parse_leaving(text, 2, 10);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(deeper->members()[0].second.kind(), Node::Kind::array);
    EXPECT_EQ(deeper->members()[4].second.members()[0].second.kind(), Node::Kind::unread);
}

// Whatever the unread values hold, a text is refused with the whole reader's text, and one
// that only the slow reader takes (a number out of range) is read whole.
TEST(UnreadValues, TextsTheWholeReaderRefusesOrReadsSlowlyAreReadAsItReadsThem) {
    const char* refused[] = {
        R"({"v": [1, 2,]})", R"({"v": "a\qb"})", R"({"v": "\ud800"})", "{\"v\": \"\x01\"}", "{\"v\": \"\xC0\xAF\"}",
        R"({"v": [01]})",    R"({"v": {"a" 1}})", R"({"v": [tru]})",   R"({"v": [1] )",
    };
    for (const char* text : refused) {
        const auto whole = parse(text);
        ASSERT_FALSE(whole) << text;
        const auto leaving = parse_leaving(text, 1, 0);
        ASSERT_FALSE(leaving) << text;
        EXPECT_EQ(leaving.error().message, whole.error().message) << text;
    }
    std::string nested = "{\"v\": ";
    for (std::size_t i = 0; i < max_depth; ++i) nested += "[";
    nested += std::string(max_depth, ']') + "}";
    EXPECT_FALSE(parse_leaving(nested, 1, 0)) << "nesting beyond the limit";

    const char* slow_text = R"({"v": [18446744073709551616]})";
    ASSERT_TRUE(parse(slow_text));
    const auto slow = parse_leaving(slow_text, 1, 0);
    ASSERT_TRUE(slow) << slow.error().message;
    EXPECT_EQ(slow->members()[0].second.to_value(), parse(slow_text)->members()[0].second.to_value());
    EXPECT_EQ(slow->members()[0].second.kind(), Node::Kind::array);
}

// An argument that came unread is read for any type but the node itself.
TEST(UnreadValues, ArgumentsReadThemForTheirTypeAndHandANodeOnAsItCame) {
    const std::string text = R"({"text": "a long text", "list": [1, 2, 3], "wrong": "not a number"})";
    auto body = parse_leaving(text, 1, 0);
    ASSERT_TRUE(body);
    const CallArguments arguments("c", *body);
    EXPECT_EQ(arguments.take<std::string>("text").value(), "a long text");
    EXPECT_EQ(arguments.take<std::vector<int>>("list").value(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(arguments.take<Node>("list")->kind(), Node::Kind::unread);
    const auto wrong = arguments.take<int>("wrong");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message,
              "invalid args `wrong` for command `c`: invalid type: string \"not a number\", expected i32 at line 1 "
              "column 66");
}

}  // namespace
}  // namespace vantrel::json
