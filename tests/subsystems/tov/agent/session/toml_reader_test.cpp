// Reading TOML into the configuration value: each TOML form and the value it becomes, and the
// parser's messages for texts that are not TOML.
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/session/session_folder_support.h"
#include "subsystems/tov/agent/session/toml_reader.h"

namespace vantrel::tov {
namespace {

using testing::parse_json;

// TOML texts go through parse_session_config_toml and the resulting values are compared with
// values read from JSON, which makes each row a pair of equivalent texts. The kinds of numbers and
// the text of dates are checked directly on the parsed value. Faulty texts have to give an error
// whose message begins with the line of the fault.
TEST(TomlReader, EachFormBecomesItsValue) {
    // A header such as [t.s] belongs to the latest [[t]] item, so in that row "s" lands in the
    // second item and the first keeps only "n". In a multi-line string the line break right after
    // the opening quotes is dropped, which leaves just "multi".
    const struct {
        const char* toml;
        const char* value;
    } cases[] = {
        {"", R"({})"},
        {"[a]\nx = 1\n[a.b]\ny = 2", R"({"a":{"b":{"y":2},"x":1}})"},
        {"a = { x = 1, y = { z = true } }", R"({"a":{"x":1,"y":{"z":true}}})"},
        {"a.b.c = 1\na.d = 2", R"({"a":{"b":{"c":1},"d":2}})"},
        {"[[t]]\nn = 1\n[[t]]\n[t.s]\nx = 1", R"({"t":[{"n":1},{"s":{"x":1}}]})"},
        {"a = [1, [2, 3], 'x', { k = 1 }]", R"({"a":[1,[2,3],"x",{"k":1}]})"},
        {"a = \"basic \\u00e9\\n\"\nb = 'literal \\n'\nc = \"\"\"\nmulti\"\"\"\nd = '''raw\\'''",
         R"({"a":"basic é\n","b":"literal \\n","c":"multi","d":"raw\\"})"},
        {"i = -9223372036854775808\nh = 0xff\no = 0o17\nb = 0b101\nu = 1_000", R"({"b":5,"h":255,"i":-9223372036854775808,"o":15,"u":1000})"},
        {"f = 1.5\ng = -2e3\nz = 0.0", R"({"f":1.5,"g":-2000.0,"z":0.0})"},
        {"t = true\nf = false", R"({"f":false,"t":true})"},
        {"\"quoted key\" = 1\n\"\" = 2\n'lit\\eral' = 3", R"({"":2,"lit\\eral":3,"quoted key":1})"},
        {"[projects.\"/a \\\"b\\\" \\\\c\\n\"]\ntrust_level = \"trusted\"",
         R"({"projects":{"/a \"b\" \\c\n":{"trust_level":"trusted"}}})"},
    };
    for (const auto& c : cases) {
        const auto value = parse_session_config_toml(c.toml);
        ASSERT_TRUE(value) << c.toml << "\n" << value.error().message;
        EXPECT_EQ(*value, parse_json(c.value)) << c.toml;
    }
}

TEST(TomlReader, IntegersAreSignedAndFloatsStayFloats) {
    const auto value = parse_session_config_toml("i = 5\nf = 5.0");
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)["i"].is_number_integer());
    // A positive number is held as signed too, in keeping with TOML's signed 64-bit integers.
    EXPECT_FALSE((*value)["i"].is_number_unsigned());
    EXPECT_TRUE((*value)["f"].is_number_float());
}

// The value has no kind for dates, so they become strings spelled as in the source.
TEST(TomlReader, DatesAndTimesBecomeTheirTomlText) {
    const auto value = parse_session_config_toml("dt = 1979-05-27T07:32:00Z\nd = 1979-05-27\nt = 07:32:00");
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ((*value)["dt"], "1979-05-27T07:32:00Z");
    EXPECT_EQ((*value)["d"], "1979-05-27");
    EXPECT_EQ((*value)["t"], "07:32:00");
}

TEST(TomlReader, TextsThatAreNotTomlFailWithThePlaceOfTheFault) {
    // The last number is one above the largest signed 64-bit integer; it is refused, not wrapped
    // or turned into a float. The \xFF byte is refused because TOML text must be UTF-8.
    const char* const texts[] = {
        "a = ", "a = 1\na = 2", "[a]\n[a]", "a = \"open", "key without value", "a = 1 2", "a = \"\xFF\"",
        "a = 9223372036854775808",
    };
    for (const char* text : texts) {
        const auto value = parse_session_config_toml(text);
        ASSERT_FALSE(value) << text;
        EXPECT_TRUE(value.error().message.starts_with("TOML parse error at line ")) << value.error().message;
    }
    const auto duplicate = parse_session_config_toml("a = 1\na = 2");
    ASSERT_FALSE(duplicate);
    EXPECT_TRUE(duplicate.error().message.starts_with("TOML parse error at line 2, column ")) << duplicate.error().message;
}

}  // namespace
}  // namespace vantrel::tov
