/*
 * Checks the encoding of form bodies in both directions: each text must encode to the expected
 * form and decode back to itself, and a list of pairs must join into one body.
 */
#include "api/form_encoding.h"

#include <gtest/gtest.h>

namespace tuiostrel {
namespace {

struct EncodingCase {
    std::string text;
    std::string encoded;
};

class FormEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(FormEncoding, EncodesAndDecodesBack) {
    EXPECT_EQ(form_urlencode(GetParam().text), GetParam().encoded);
    EXPECT_EQ(form_urldecode(GetParam().encoded), GetParam().text);
}

// A space becomes + and a real plus becomes %2B, which keeps the two apart when decoding.
// Non-ASCII text is escaped byte by byte.
INSTANTIATE_TEST_SUITE_P(Cases, FormEncoding,
                         testing::Values(EncodingCase{"abcXYZ019*-._", "abcXYZ019*-._"},
                                         EncodingCase{"a b", "a+b"},
                                         EncodingCase{"a+b&c=d/e?f#g%h~", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25h%7E"},
                                         EncodingCase{"caf\xC3\xA9", "caf%C3%A9"},
                                         EncodingCase{"", ""}));

TEST(FormBody, JoinsEncodedPairsAndAnEmptyFormIsAnEmptyBody) {
    EXPECT_EQ(encode_form({}), "");
    EXPECT_EQ(encode_form({{"key", "ENTER"}, {"ses2.win.F 1", "a&b"}}), "key=ENTER&ses2.win.F+1=a%26b");
}

// Neither "%+" nor the final "%4" has two hex digits, so both percent signs stay, while the +
// still becomes a space.
TEST(FormBody, DecodingKeepsABrokenEscapeAsItIs) { EXPECT_EQ(form_urldecode("100%+sure%4"), "100% sure%4"); }

}  // namespace
}  // namespace tuiostrel
