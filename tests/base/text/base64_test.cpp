// Base64: the encoder's texts, which the strict decoder reads back, and the texts the
// decoder refuses.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/text/base64.h"

namespace vantrel::text {
namespace {

struct Base64Case {
    std::string bytes;
    std::string text;
};

void PrintTo(const Base64Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class Base64 : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64, EncodesAndDecodesBack) {
    EXPECT_EQ(base64_encode(GetParam().bytes), GetParam().text);
    EXPECT_EQ(base64_decode(GetParam().text), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, Base64,
                         testing::Values(Base64Case{"", ""},
                                         Base64Case{"f", "Zg=="},
                                         Base64Case{"fo", "Zm8="},
                                         Base64Case{"foo", "Zm9v"},
                                         Base64Case{"foobar", "Zm9vYmFy"},
                                         Base64Case{"A", "QQ=="},
                                         Base64Case{"AB", "QUI="},
                                         Base64Case{"ABC", "QUJD"},
                                         Base64Case{"\xff\xfe", "//4="},
                                         Base64Case{"\xfb\xff", "+/8="},
                                         Base64Case{std::string("\0\0\0", 3), "AAAA"}));

class StrictBase64 : public testing::TestWithParam<std::string_view> {};

TEST_P(StrictBase64, RefusesTextTheEncoderNeverWrites) { EXPECT_EQ(base64_decode(GetParam()), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(Texts, StrictBase64,
                         testing::Values("QQ",          // padding missing
                                         "QR==",        // leftover bits set
                                         "QUJ=",        // leftover bits set
                                         "Q===",        // too much padding
                                         "====",        // padding alone
                                         "QQ==QQ==",    // padding inside
                                         "QQ=A",        // padding inside
                                         "QU I=",       // white space
                                         "-_8=",        // URL-safe alphabet
                                         "QUJDRA"));    // length not a multiple of four

}  // namespace
}  // namespace vantrel::text
