// The parsed tree: kinds, members in text order with repeats, places, and the
// generic value made from it.
#include <string>

#include <gtest/gtest.h>

#include "base/json/node.h"

namespace vantrel::json {
namespace {

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. After a
// failure the caller gets a default Node and carries on.
Node parsed(std::string_view text) {
    auto node = parse(text);
    EXPECT_TRUE(node) << node.error().message;
    return node ? std::move(*node) : Node();
}

TEST(ParseTree, KeepsMembersInTextOrderWithRepeats) {
    // The two "b" members have different types, so the test can tell which one stands at which
    // index.
    const Node root = parsed(R"({"b": 1, "a": [true, null], "b": "x"})");
    ASSERT_EQ(root.kind(), Node::Kind::object);
    const auto& members = root.members();
    // Fatal, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].first, "b");
    EXPECT_EQ(members[0].second.as_uint(), 1u);
    EXPECT_EQ(members[1].first, "a");
    ASSERT_EQ(members[1].second.elements().size(), 2u);
    EXPECT_TRUE(members[1].second.elements()[0].as_bool());
    EXPECT_TRUE(members[1].second.elements()[1].is_null());
    EXPECT_EQ(members[2].first, "b");
    EXPECT_EQ(members[2].second.as_string(), "x");
}

TEST(ParseTree, GenericValueSortsKeysAndTakesTheLastRepeat) {
    const Node root = parsed(R"({"z": {"b": 2, "B": 1, "b": 3}, "a": [1.5, -2, "\u00e9"], "é": null})");
    EXPECT_EQ(write(root.to_value()), R"({"a":[1.5,-2,"é"],"z":{"B":1,"b":3},"é":null})");
}

TEST(ParseTree, GenericValueTakenFromTheTreeIsTheSameAsCopied) {
    const std::string long_text(100, 'x');  // on the heap, not inside the string object
    struct Case {
        std::string text;
        std::string value;  // compact
    };
    // The rows cover repeated keys, text that is the root itself, empty containers, a long key,
    // and the largest 64-bit unsigned integer, which has to come out with all its digits.
    const Case cases[] = {
        {R"({"z": {"b": 2, "B": 1, "b": 3}, "a": [1.5, -2, "\u00e9"], "é": null})",
         R"({"a":[1.5,-2,"é"],"z":{"B":1,"b":3},"é":null})"},
        {"\"" + long_text + "\"", "\"" + long_text + "\""},
        {R"([{"k": ")" + long_text + R"(", "k": "short"}, [[], {}], true, 18446744073709551615])",
         R"([{"k":"short"},[[],{}],true,18446744073709551615])"},
        {R"({")" + long_text + R"(": [")" + long_text + R"("], "a": false})",
         R"({"a":false,")" + long_text + R"(":[")" + long_text + R"("]})"},
    };
    for (const Case& c : cases) {
        Node root = parsed(c.text);
        // The copying call comes first, since it leaves the tree intact for the call below.
        EXPECT_EQ(write(root.to_value()), c.value) << c.text;
        // Called on an rvalue, this may take the strings out of the tree instead of copying them.
        EXPECT_EQ(write(std::move(root).to_value()), c.value) << c.text;
        // Taking the value out has to leave a null node behind, not a half-emptied one.
        EXPECT_TRUE(root.is_null()) << c.text;
    }
}

TEST(ParseTree, PlacesEachValueJustAfterIt) {
    // A number's end is known only once the byte after it is read; its place must not include that byte.
    const Node root = parsed("{\n  \"n\": 12,\n  \"s\": \"ab\",\n  \"l\": [1, 23]\n}");
    const auto& m = root.members();
    // Columns count from 1 and name the value's last byte: after two spaces, the key, the colon
    // and a space, the digits of 12 stand in columns 8 and 9.
    EXPECT_EQ(m[0].second.position(), (Position{2, 9}));
    EXPECT_EQ(m[1].second.position(), (Position{3, 11}));
    // An array's place is its closing bracket, column 14, one past the end of its last element,
    // 23.
    EXPECT_EQ(m[2].second.position(), (Position{4, 14}));
    EXPECT_EQ(m[2].second.elements()[1].position(), (Position{4, 13}));
    EXPECT_EQ(root.position(), (Position{5, 1}));
    // Here the number ends with the text, so no byte follows it to mark its end.
    EXPECT_EQ(parsed("42").position(), (Position{1, 2}));
}

TEST(ParseTree, NumberKindsAndDescriptions) {
    struct Case {
        std::string_view text;
        Node::Kind kind;
        std::string_view described;
    };
    const Case cases[] = {
        {"5", Node::Kind::unsigned_integer, "integer `5`"},
        {"18446744073709551615", Node::Kind::unsigned_integer, "integer `18446744073709551615`"},
        {"-3", Node::Kind::integer, "integer `-3`"},
        {"-0", Node::Kind::floating, "floating point `-0.0`"},
        {"1.5", Node::Kind::floating, "floating point `1.5`"},
        {"2.0", Node::Kind::floating, "floating point `2.0`"},
        {"1e2", Node::Kind::floating, "floating point `100.0`"},
        {"0.00001", Node::Kind::floating, "floating point `0.00001`"},
        {"1.5e-7", Node::Kind::floating, "floating point `1.5e-7`"},
        {"18446744073709551616", Node::Kind::floating, "floating point `1.8446744073709552e19`"},
        {"true", Node::Kind::boolean, "boolean `true`"},
        {"null", Node::Kind::null, "null"},
        {R"("a\"b\\c\n\u0001é")", Node::Kind::string, R"(string "a\"b\\c\n\u{1}é")"},
        {"[]", Node::Kind::array, "sequence"},
        {"{}", Node::Kind::object, "map"},
    };
    for (const Case& c : cases) {
        const Node node = parsed(c.text);
        EXPECT_EQ(node.kind(), c.kind) << c.text;
        EXPECT_EQ(node.describe(), c.described) << c.text;
    }
}

TEST(ParseTree, OrderedValueKeepsTheTextsOrderAndRefusesARepeatedKey) {
    const std::string text = R"({"z":-1,"a":[1.5,"é",{"d":false,"c":18446744073709551615,"b":null}],"m":{}})";
    auto ordered = parse_ordered(text);
    ASSERT_TRUE(ordered) << ordered.error().message;
    // The input is already compact, so it must come back byte for byte. Its keys, z, a, m outside
    // and d, c, b inside, would move if they were sorted.
    EXPECT_EQ(write(*ordered), text);

    // Unlike to_value, which keeps the last repeat, this way of parsing refuses one, even in a
    // nested object, and places the error at the second value, 2, in column 7.
    auto repeated = parse_ordered("{\"a\": {\"b\": 1,\n \"b\": 2}}");
    ASSERT_FALSE(repeated);
    EXPECT_EQ(repeated.error().message, "duplicate field `b` at line 2 column 7");
}

TEST(ParseTree, ErrorAtAddsTheNodesPlace) {
    const Node root = parsed("[\n  true]");
    EXPECT_EQ(error_at(root.elements()[0], "bad").message, "bad at line 2 column 6");
}

}  // namespace
}  // namespace vantrel::json
