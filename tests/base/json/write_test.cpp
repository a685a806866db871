// How values are written: compact, with our escaping rules.
#include <string>

#include <gtest/gtest.h>

#include "base/json/value.h"

namespace vantrel::json {
namespace {

// Compares written JSON with exact texts, so a stray space, another key order or another escape
// fails. Control characters are escaped, while slashes, DEL and valid UTF-8 pass unchanged.
TEST(Write, EscapesStringsOurWay) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
        {"\x1f\x01", R"("\u001f\u0001")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"a/b", R"("a/b")"},
        {"\x7f", "\"\x7f\""},
        {"é€😀", "\"é€😀\""},
        {"a\xffz", "\"a\xEF\xBF\xBDz\""},
        {"\xe2\x82", "\"\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) EXPECT_EQ(write(Value(c.in)), c.out) << c.in;
}

TEST(Write, IsCompactAndSortsGenericObjects) {
    // A braced list of pairs that start with a string becomes an object; {1, 2} becomes an array.
    const Value value = {{"b", {1, 2}}, {"a", nullptr}, {"c", {{"x", true}}}};
    EXPECT_EQ(write(value), R"({"a":null,"b":[1,2],"c":{"x":true}})");
}

TEST(Write, KeepsTheOrderOfOrderedValues) {
    OrderedValue value = OrderedValue::object();
    value["type"] = "exit";
    value["code"] = 3;
    // Keys are repaired like strings: the invalid byte is written as U+FFFD.
    value["bad\xff"] = "x";
    EXPECT_EQ(write(value), "{\"type\":\"exit\",\"code\":3,\"bad\xEF\xBF\xBD\":\"x\"}");
}

}  // namespace
}  // namespace vantrel::json
