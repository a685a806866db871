// The TOML text of a configuration value: its layout, the quoting of keys and strings, the
// values that cannot be written, and that what is written reads back as the same value.
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/session_folder_support.h"
#include "subsystems/tov/agent/session/toml_reader.h"
#include "subsystems/tov/agent/session/toml_writer.h"

namespace vantrel::tov {
namespace {

using testing::parse_json;

// Configuration values are rendered to TOML and compared character by character with the expected
// text, then read back with parse_session_config_toml and compared with the value they came from.
// A change to the layout therefore has to be one the reader understands as well. Values that JSON
// cannot express are built by hand, and values that TOML cannot express have to fail the whole
// rendering with a message.
struct LayoutCase {
    const char* name;
    const char* config;
    const char* toml;
    // GoogleTest finds this by the argument's type and prints the case's name in a failure; the
    // test names themselves carry only an index.
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

// Plain values come before the sections at each level, because a key written after a header
// belongs to that header's table: with "b = true" below [a], it would read back as a.b. Within
// each group the keys are in order. An array of two or more items puts each on its own line, four
// spaces deeper than the array, with a comma after the last. A table gets a header if it has plain
// values or is empty; one that holds only sections is named just in their headers.
const LayoutCase kLayouts[] = {
    {"empty root", R"({})", ""},
    {"plain values in key order", R"({"s":"x","n":-7,"g":3.0,"f":1.5,"b":true,"a":1})",
     "a = 1\nb = true\nf = 1.5\ng = 3.0\nn = -7\ns = \"x\"\n"},
    {"values before sections, long arrays over several lines", R"({"a":{"x":1,"y":[1,2]},"b":true,"c":5})",
     "b = true\nc = 5\n\n[a]\nx = 1\ny = [\n    1,\n    2,\n]\n"},
    {"a table of tables has no header of its own, sections depth first",
     R"({"model":"m","mcp_servers":{"b":{"command":"y"},"a":{"env":{"K":"v"},"command":"x"}}})",
     "model = \"m\"\n\n[mcp_servers.a]\ncommand = \"x\"\n\n[mcp_servers.a.env]\nK = \"v\"\n\n"
     "[mcp_servers.b]\ncommand = \"y\"\n"},
    {"an empty table keeps its header, no blank line at the start", R"({"a":{},"b":{"c":1}})",
     "[a]\n\n[b]\nc = 1\n"},
    {"arrays of tables, with tables inside their items", R"({"p":[{"n":1},{"sub":{"x":true},"n":2}]})",
     "[[p]]\nn = 1\n\n[[p]]\nn = 2\n\n[p.sub]\nx = true\n"},
    {"a table holding only an array of tables has no header", R"({"a":{"t":[{"x":1}]}})", "[[a.t]]\nx = 1\n"},
    {"arrays of no or one item stay on one line", R"({"e":[],"o":["x"],"t":[[]]})",
     "e = []\no = [\"x\"]\nt = [[]]\n"},
    {"objects among other items are inline tables", R"({"m":[1,{"b":2,"a":"x"},{}]})",
     "m = [\n    1,\n    { a = \"x\", b = 2 },\n    {},\n]\n"},
    {"arrays inside inline tables", R"({"m":[{"a":[1,2]},1]})",
     "m = [\n    { a = [\n        1,\n        2,\n    ] },\n    1,\n]\n"},
    {"nested arrays are indented further", R"({"n":[[1,2],[3]]})",
     "n = [\n    [\n        1,\n        2,\n    ],\n    [3],\n]\n"},
    {"keys that are not bare words are quoted", R"({"ok_-9":5,"with space":4,"a.b":1,"":2,"ü":3})",
     "\"\" = 2\n\"a.b\" = 1\nok_-9 = 5\n\"with space\" = 4\n\"ü\" = 3\n"},
    {"quoted keys in section headers", R"({"projects":{"/tmp/a \"b\"\\c":{"trust_level":"trusted"}}})",
     "[projects.\"/tmp/a \\\"b\\\"\\\\c\"]\ntrust_level = \"trusted\"\n"},
    {"strings escape quotes, backslashes and control characters", R"({"s":"q\"b\\n\nt\tc\u0001d\u007f\r\b\fé"})",
     "s = \"q\\\"b\\\\n\\nt\\tc\\u0001d\\u007F\\r\\b\\fé\"\n"},
    {"floats always read back as floats", R"({"a":1e300,"b":-0.0,"c":0.1,"d":1e21,"e":2.5e-7})",
     "a = 1e+300\nb = -0.0\nc = 0.1\nd = 1e+21\ne = 2.5e-07\n"},
    {"the whole signed 64-bit range", R"({"max":9223372036854775807,"min":-9223372036854775808})",
     "max = 9223372036854775807\nmin = -9223372036854775808\n"},
};

class TomlLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TomlLayout, IsWrittenAsLaidOut) {
    const auto text = render_session_config_toml(parse_json(GetParam().config));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, GetParam().toml);
    // Every layout is valid TOML for the same value.
    const auto back = parse_session_config_toml(*text);
    // Comparing values as well as text catches a wrong expectation in the table, such as a missing
    // quote that would change the meaning.
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, parse_json(GetParam().config));
}

// Test names may hold only letters, digits and underscores, so the descriptive names cannot be
// used. The index shifts for later cases when a row is put in between.
INSTANTIATE_TEST_SUITE_P(Cases, TomlLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TomlWriter, NonFiniteFloatsAndBytesThatAreNotUtf8) {
    json::Value config = json::Value::object();
    config["inf"] = std::numeric_limits<double>::infinity();
    config["minf"] = -std::numeric_limits<double>::infinity();
    config["nan"] = std::numeric_limits<double>::quiet_NaN();
    // The literal is split because a hex escape takes in as many hex digits as follow, and "b" is
    // one.
    config["s"] = std::string("a\xFF" "b");
    const auto text = render_session_config_toml(config);
    ASSERT_TRUE(text);
    // The byte that is not UTF-8 is written as U+FFFD, the three bytes EF BF BD, so this string
    // does not read back as it was, unlike valid text.
    EXPECT_EQ(*text, "inf = inf\nminf = -inf\nnan = nan\ns = \"a\xEF\xBF\xBD" "b\"\n");
    const auto back = parse_session_config_toml(*text);
    ASSERT_TRUE(back) << back.error().message;
    // NaN is not equal to itself, so a comparison could not confirm it.
    EXPECT_TRUE(std::isnan((*back)["nan"].get<double>()));
    EXPECT_EQ((*back)["minf"], -std::numeric_limits<double>::infinity());
}

TEST(TomlWriter, ValuesThatCannotBeWrittenFailWithTheWritersMessage) {
    // A null fails the rendering at every depth tried here: directly in a table, inside an inline
    // table and in an item of an array of tables. The key is not silently left out. Of the two
    // integers, the smaller is 2^63, the first that no longer fits a signed 64-bit integer.
    const struct {
        const char* config;
        const char* message;
    } cases[] = {
        {R"({"a":null})", "unsupported null value"},
        {R"({"a":{"b":[1,{"c":null}]}})", "unsupported null value"},
        {R"({"t":[{"x":null}]})", "unsupported null value"},
        {R"({"a":18446744073709551615})", "integer 18446744073709551615 is out of the range of TOML integers"},
        {R"({"a":9223372036854775808})", "integer 9223372036854775808 is out of the range of TOML integers"},
        {R"([])", "a TOML document needs a table at its root"},
        {R"("text")", "a TOML document needs a table at its root"},
    };
    for (const auto& c : cases) {
        const auto text = render_session_config_toml(parse_json(c.config));
        ASSERT_FALSE(text) << c.config;
        EXPECT_EQ(text.error().message, c.message) << c.config;
    }
}

// Each text is used in every position that has its own quoting or layout: a key, part of a section
// header, a string value and an item of a list.
TEST(TomlWriter, HostileKeysAndStringsReadBackUnchanged) {
    const char* const texts[] = {
        "/home/u/a \"quoted\" folder", "C:\\Users\\back\\slash\\", "line\nbreak\r\nand\ttab",
        "control \x01\x1f\x7f", "unicode é 中文 🙂 \u2028", "ends with backslash \\", "\"", "", "a.b", "[x]",
        "'single'", "''' triple",
    };
    for (const char* value : texts) {
        json::Value config = json::Value::object();
        config[value] = value;
        // This produces a header of the form [projects.<text>], where an unquoted "a.b" would open
        // two nested tables and "[x]" would break the header's brackets.
        config["projects"][value]["trust_level"] = value;
        // Two items are enough to bring out the layout over several lines.
        config["list"] = json::Value::array({value, value});
        const auto text = render_session_config_toml(config);
        ASSERT_TRUE(text);
        const auto back = parse_session_config_toml(*text);
        ASSERT_TRUE(back) << *text << "\n" << back.error().message;
        EXPECT_EQ(*back, config) << *text;
    }
}

// Bare keys consist of ASCII letters, digits, "-" and "_", and need at least one character. The
// empty key and "é" are therefore quoted.
TEST(TomlWriter, KeysAreBareOnlyWhenTheyAreBareWords) {
    EXPECT_EQ(toml_key("trust_level"), "trust_level");
    EXPECT_EQ(toml_key("A-z_0"), "A-z_0");
    EXPECT_EQ(toml_key(""), "\"\"");
    EXPECT_EQ(toml_key("a b"), "\"a b\"");
    EXPECT_EQ(toml_key("é"), "\"é\"");
}

}  // namespace
}  // namespace vantrel::tov
