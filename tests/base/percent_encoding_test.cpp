// Percent-decoding: escapes become bytes, malformed escapes stay as written, and "+"
// is a space only in form fields.
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/text/percent_encoding.h"

namespace vantrel::text {
namespace {

struct DecodeCase {
    std::string_view text;
    bool plus_as_space;
    std::string expected;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << '"' << c.text << (c.plus_as_space ? "\" as a form field" : "\"");
}

class PercentDecode : public testing::TestWithParam<DecodeCase> {};

// The comparison covers the full length of the strings, so a decoded NUL byte counts like any
// other; its row builds the expected value with an explicit length.
TEST_P(PercentDecode, GivesTheRawBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(percent_decode(c.text, c.plus_as_space), c.expected) << c.text;
}

// Decoding is a single pass. In "%%41" the first "%" is not followed by two hex digits, so it
// stays and reading goes on at the next character, where "%41" gives "A": the result is "%A". In
// "%2B+" the decoded plus stays a plus, and only the literal one becomes a space.
INSTANTIATE_TEST_SUITE_P(
    Texts, PercentDecode,
    testing::Values(
        DecodeCase{"%2F", false, "/"},
        DecodeCase{"%2f", false, "/"},
        DecodeCase{"a%20b%2Fc", false, "a b/c"},
        DecodeCase{"%41%42", false, "AB"},
        DecodeCase{"x%2F", false, "x/"},
        DecodeCase{"%00", false, std::string(1, '\0')},
        DecodeCase{"%FF%fe", false, "\xFF\xFE"},
        DecodeCase{"a+b", false, "a+b"},
        DecodeCase{"a+b", true, "a b"},
        DecodeCase{"%2B+", true, "+ "},
        DecodeCase{"%2", false, "%2"},
        DecodeCase{"a%2", false, "a%2"},
        DecodeCase{"%", false, "%"},
        DecodeCase{"100%", false, "100%"},
        DecodeCase{"%zz", false, "%zz"},
        DecodeCase{"%2z", false, "%2z"},
        DecodeCase{"%z2", false, "%z2"},
        DecodeCase{"%%41", false, "%A"},
        DecodeCase{"%+", true, "% "},
        DecodeCase{"", false, ""}));

}  // namespace
}  // namespace vantrel::text
