// The structural renderings the trace events use.
#include "main/debug_rendering.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace tuiostrel {
namespace {

struct JsonCase {
    const char* json;
    std::string rendered;
};

class JsonRendering : public ::testing::TestWithParam<JsonCase> {};

// The input is parsed first, so the rendering depends on the value and not on how the JSON was
// spaced.
TEST_P(JsonRendering, NamesEveryValueByItsKind) {
    EXPECT_EQ(render_json(nlohmann::json::parse(GetParam().json)), GetParam().rendered);
}

// The last row gives its keys as b, a and expects a, b: nlohmann::json keeps object keys sorted.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonRendering,
    ::testing::Values(JsonCase{"null", "Null"}, JsonCase{"true", "Bool(true)"}, JsonCase{"false", "Bool(false)"},
                    JsonCase{"-5", "Number(-5)"}, JsonCase{"1.5", "Number(1.5)"},
                    JsonCase{R"("a\"b\n")", R"(String("a\"b\n"))"}, JsonCase{"[]", "Array []"},
                    JsonCase{R"([1, "x"])", R"(Array [Number(1), String("x")])"},
                    JsonCase{R"({"b": {}, "a": [null]})", R"(Object {"a": Array [Null], "b": Object {}})"}));

// Both members are std::string because one case contains a NUL byte, at which a plain C string
// would end.
struct QuoteCase {
    std::string text;
    std::string quoted;
};

class DebugQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(DebugQuoting, EscapesQuotesBackslashesAndControls) { EXPECT_EQ(debug_quoted(GetParam().text), GetParam().quoted); }

INSTANTIATE_TEST_SUITE_P(Texts, DebugQuoting,
                         ::testing::Values(QuoteCase{"plain", "\"plain\""}, QuoteCase{"a\"b\\c", R"("a\"b\\c")"},
                                         QuoteCase{"\n\r\t", R"("\n\r\t")"},
                                         QuoteCase{std::string("\0\x01\x7f", 3), R"("\0\u{1}\u{7f}")"},
                                         QuoteCase{"Zürich €", "\"Zürich €\""},
                                         QuoteCase{"bad\xff", "\"bad\xEF\xBF\xBD\""}));

// Form fields come out sorted by key, so csrCol precedes key. A header that occurs twice is
// rendered twice, with its values in order.
TEST(FormAndHeaderRendering, QuoteKeysAndValues) {
    EXPECT_EQ(render_form({{"key", "ENTER"}, {"csrCol", "1"}}), R"({"csrCol": "1", "key": "ENTER"})");
    EXPECT_EQ(render_form({}), "{}");
    EXPECT_EQ(render_header_fields({{"content-type", "application/json"}, {"vary", "a"}, {"vary", "b"}}),
              R"({"content-type": "application/json", "vary": "a", "vary": "b"})");
}

TEST(LocalTimestamp, IsTheFileNameForm) {
    const char* saved = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer; afterwards the pointer only tells
    // whether the variable was set. The check below is an EXPECT, so the zone is put back even
    // when it fails.
    std::string restore = saved ? saved : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(local_timestamp(std::chrono::system_clock::time_point(std::chrono::seconds(1748786639))),
              "2025-06-01-14-03-59");
    if (saved) ::setenv("TZ", restore.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace tuiostrel
