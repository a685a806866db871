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

class Base64 : public ::testing::TestWithParam<Base64Case> {};

// The text is compared exactly before it is decoded, so an encoder and a decoder that shared the
// same mistake could not pass by agreeing with each other.
TEST_P(Base64, EncodesAndDecodesBack) {
    EXPECT_EQ(base64_encode(GetParam().bytes), GetParam().text);
    EXPECT_EQ(base64_decode(GetParam().text), GetParam().bytes);
}

// The lengths cover each remainder modulo three: one byte left over gives two symbols and "==",
// two give three symbols and "=", none gives no padding. FF FE is split into 111111, 111111 and
// 1110 filled up to 111000, or 63, 63 and 56, hence "//4=". The zero bytes need an explicit
// length, because a plain literal would end at the first one.
INSTANTIATE_TEST_SUITE_P(Texts, Base64,
                         ::testing::Values(Base64Case{"", ""},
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

struct RefusedCase {
    std::string_view text;
    std::string_view why;  // the checked decoder's description
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StrictBase64 : public ::testing::TestWithParam<RefusedCase> {};

// Both decoders must refuse the same texts: the plain one gives just an empty optional, the
// checked one also the reason. The assertion keeps error() from being read on a success.
TEST_P(StrictBase64, RefusesTextTheEncoderNeverWritesAndSaysWhy) {
    EXPECT_EQ(base64_decode(GetParam().text), std::nullopt);
    auto checked = base64_decode_checked(GetParam().text);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().message, GetParam().why);
}

// Messages give the byte in decimal and its offset from zero. In "QR==" the "R" is 17, or 010001;
// a single byte uses only its top two bits, so the leftover 0001 should be zero, and the text is
// refused at symbol 82, offset 1. The length in a message leaves out the padding, so "Q==="
// reports 1.
INSTANTIATE_TEST_SUITE_P(Texts, StrictBase64,
                         ::testing::Values(RefusedCase{"QQ", "Invalid padding"},                            // padding missing
                                         RefusedCase{"QR==", "Invalid last symbol 82, offset 1."},        // leftover bits set
                                         RefusedCase{"QUJ=", "Invalid last symbol 74, offset 2."},        // leftover bits set
                                         RefusedCase{"Q===", "Invalid input length: 1"},                  // too much padding
                                         RefusedCase{"====", "Invalid padding"},                          // padding alone
                                         RefusedCase{"QQ==QQ==", "Invalid symbol 61, offset 2."},         // padding inside
                                         RefusedCase{"QQ=A", "Invalid symbol 61, offset 2."},             // padding inside
                                         RefusedCase{"QU I=", "Invalid symbol 32, offset 2."},            // white space
                                         RefusedCase{"-_8=", "Invalid symbol 45, offset 0."},             // URL-safe alphabet
                                         RefusedCase{"QUJDRA", "Invalid padding"},                        // length not a multiple of four
                                         RefusedCase{"QUJDR", "Invalid input length: 5"},                 // a lone symbol at the end
                                         RefusedCase{"QUJDRA\xC3\xA9", "Invalid symbol 195, offset 6."}));  // non-ASCII

}  // namespace
}  // namespace vantrel::text
