// Every syntax error text, with the place the strict reader gives for it.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/json/node.h"

namespace vantrel::json {
namespace {

// Feeds malformed texts to parse and compares the whole message, place included, with the expected
// one. A table of text and error pairs drives one parameterised test, grouped by the part of the
// grammar that is broken. A separate test covers the nesting limit, whose texts are too long to
// write out and are built in loops.
struct SyntaxCase {
    std::string_view text;
    std::string_view error;
};

class SyntaxErrors : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(SyntaxErrors, AreNamedAndPlaced) {
    const auto result = parse(GetParam().text);
    // Stops the case here if the text was accepted, since the next line needs a result that holds
    // an error.
    ASSERT_FALSE(result) << "parsed: " << GetParam().text;
    EXPECT_EQ(result.error().message, GetParam().error);
}

using namespace std::string_view_literals;

// Columns count bytes from 1, and at the end of the text the place is the last byte read, so an
// empty text gives column 0. The sv suffix keeps a zero byte inside the text: without it "[1]\0"
// would end at the bracket and parse as a valid array. Bad UTF-8 is reported at the closing quote
// of its string, not at the bad byte: in the text with \xff the byte is in column 7 and the error
// in column 8. A control character is reported where it stands.
INSTANTIATE_TEST_SUITE_P(
    Texts, SyntaxErrors,
    ::testing::Values(
        // Around the value.
        SyntaxCase{"", "EOF while parsing a value at line 1 column 0"},
        SyntaxCase{"  \n ", "EOF while parsing a value at line 2 column 1"},
        SyntaxCase{"1 2", "trailing characters at line 1 column 3"},
        SyntaxCase{"{}x", "trailing characters at line 1 column 3"},
        SyntaxCase{"[1]\0"sv, "trailing characters at line 1 column 4"},
        SyntaxCase{"\0"sv, "expected value at line 1 column 1"},
        SyntaxCase{"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        SyntaxCase{"]", "expected value at line 1 column 1"},
        SyntaxCase{"'a'", "expected value at line 1 column 1"},
        SyntaxCase{"tru", "EOF while parsing a value at line 1 column 3"},
        SyntaxCase{"nulL", "expected ident at line 1 column 4"},
        // Arrays and objects.
        SyntaxCase{"[", "EOF while parsing a list at line 1 column 1"},
        SyntaxCase{"[1", "EOF while parsing a list at line 1 column 2"},
        SyntaxCase{"[1,", "EOF while parsing a value at line 1 column 3"},
        SyntaxCase{"[1,\n]", "trailing comma at line 2 column 1"},
        SyntaxCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        SyntaxCase{"[1:2]", "expected `,` or `]` at line 1 column 3"},
        SyntaxCase{"[,1]", "expected value at line 1 column 2"},
        SyntaxCase{"{", "EOF while parsing an object at line 1 column 1"},
        SyntaxCase{"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        SyntaxCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        SyntaxCase{"{\"a\":}", "expected value at line 1 column 6"},
        SyntaxCase{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        SyntaxCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        SyntaxCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        SyntaxCase{"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        SyntaxCase{"{1:2}", "key must be a string at line 1 column 2"},
        SyntaxCase{"{\"a\":1,x:2}", "key must be a string at line 1 column 8"},
        // Numbers.
        SyntaxCase{"01", "invalid number at line 1 column 2"},
        SyntaxCase{"[-01]", "invalid number at line 1 column 4"},
        SyntaxCase{"-x", "invalid number at line 1 column 2"},
        SyntaxCase{"+1", "expected value at line 1 column 1"},
        SyntaxCase{"1.x", "invalid number at line 1 column 3"},
        SyntaxCase{"1.", "EOF while parsing a value at line 1 column 2"},
        SyntaxCase{"[1e]", "invalid number at line 1 column 4"},
        SyntaxCase{"1e400", "number out of range at line 1 column 5"},
        // Strings.
        SyntaxCase{"\"abc", "EOF while parsing a string at line 1 column 4"},
        SyntaxCase{"\"a\\x\"", "invalid escape at line 1 column 4"},
        SyntaxCase{"\"\\u12g4\"", "invalid escape at line 1 column 6"},
        SyntaxCase{"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        SyntaxCase{"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        SyntaxCase{"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
        SyntaxCase{"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        SyntaxCase{"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        SyntaxCase{"\"a\0\""sv, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        SyntaxCase{"{\"k\":\"\xff\"}", "invalid unicode code point at line 1 column 8"},
        SyntaxCase{"[\"\xc0\xaf\"]", "invalid unicode code point at line 1 column 5"},         // overlong "/"
        SyntaxCase{"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},       // a surrogate
        SyntaxCase{"{\"\xe2\x82\":1}", "invalid unicode code point at line 1 column 5"},       // cut short, in a key
        SyntaxCase{"\xff", "expected value at line 1 column 1"}));

// Checks both sides of the limit, since a test of 129 alone would also pass with a limit that is
// too low.
TEST(Nesting, AllowsDepth128AndRefuses129) {
    const auto nested = [](std::size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    EXPECT_TRUE(parse(nested(128, '[', ']')));
    const auto deep = parse(nested(129, '[', ']'));
    ASSERT_FALSE(deep);
    // The error is placed at the bracket that goes one too deep, the 129th byte, before any
    // closing bracket is read.
    EXPECT_EQ(deep.error().message, "recursion limit exceeded at line 1 column 129");

    std::string objects;
    // Each round adds five bytes and one open object, so the 129th brace stands in column 128 * 5
    // + 1 = 641.
    for (int i = 0; i < 129; ++i) objects += "{\"a\":";
    objects += "1" + std::string(129, '}');
    const auto deep_objects = parse(objects);
    ASSERT_FALSE(deep_objects);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test that leaves the column open.
    EXPECT_EQ(deep_objects.error().message.rfind("recursion limit exceeded at line 1 column ", 0), 0u);
    // Depth counts the open containers, not how many there are in all.
    std::string wide;
    // Opens 600 arrays in all but never more than three at once, counting the outer one. A parser
    // that failed to lower its depth at a closing bracket would refuse this text. The final 1 is
    // there because the last comma needs a value after it.
    for (int i = 0; i < 300; ++i) wide += "[[]],";
    EXPECT_TRUE(parse("[" + wide + "1]"));
}

}  // namespace
}  // namespace vantrel::json
