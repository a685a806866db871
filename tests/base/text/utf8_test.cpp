// UTF-8 text: lossy decoding with one U+FFFD per maximal invalid sequence, validation,
// and Unicode white space for blank checks and trimming.
#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/text/utf8.h"

namespace vantrel::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string replaced(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += kReplacement;
    return out;
}

struct LossyCase {
    std::string_view name;
    std::string_view bytes;
    std::string expected;
};

void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.name; }

class LossyDecoding : public ::testing::TestWithParam<LossyCase> {};

TEST_P(LossyDecoding, ReplacesEachMaximalInvalidSequence) {
    const auto& c = GetParam();
    EXPECT_EQ(from_utf8_lossy(c.bytes), c.expected) << c.name;
    // Text is valid exactly when nothing had to be replaced.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.expected == c.bytes) << c.name;
    EXPECT_TRUE(is_valid_utf8(from_utf8_lossy(c.bytes))) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LossyDecoding,
    ::testing::Values(
        LossyCase{"empty", "", ""},
        LossyCase{"ascii", "plain text\n", "plain text\n"},
        LossyCase{"nul byte", std::string_view("a\0b", 3), std::string("a\0b", 3)},
        LossyCase{"two three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                  "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        LossyCase{"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        LossyCase{"lone continuation", "a\x80" "b", "a" + replaced(1) + "b"},
        LossyCase{"bad byte after long ascii runs", "0123456789abcdef" "0123456\xFF" "89abcdef\xC3\xA9",
                  "0123456789abcdef" "0123456" + replaced(1) + "89abcdef\xC3\xA9"},
        LossyCase{"two continuations", "\x80\xBF", replaced(2)},
        LossyCase{"byte FF", "\xFF", replaced(1)},
        LossyCase{"byte F5", "\xF5\x80\x80\x80", replaced(4)},
        LossyCase{"truncated two-byte at the end", "ab\xC3", "ab" + replaced(1)},
        LossyCase{"truncated three-byte at the end", "\xE2\x82", replaced(1)},
        LossyCase{"truncated four-byte at the end", "\xF0\x9F\x98", replaced(1)},
        LossyCase{"truncated three-byte before ascii", "\xE2\x82" "A", replaced(1) + "A"},
        LossyCase{"truncated four-byte before a valid one", "\xF0\x9F\xC3\xA9", replaced(1) + "\xC3\xA9"},
        LossyCase{"two truncated sequences", "\xE2\x82\xE2\x82", replaced(2)},
        LossyCase{"overlong two-byte", "\xC0\x80", replaced(2)},
        LossyCase{"overlong two-byte C1", "\xC1\xBF", replaced(2)},
        LossyCase{"overlong three-byte", "\xE0\x80\xAF", replaced(3)},
        LossyCase{"overlong four-byte", "\xF0\x80\x80\xAF", replaced(4)},
        LossyCase{"high surrogate", "\xED\xA0\x80", replaced(3)},
        LossyCase{"low surrogate", "x\xED\xBF\xBFy", "x" + replaced(3) + "y"},
        LossyCase{"above U+10FFFF", "\xF4\x90\x80\x80", replaced(4)},
        LossyCase{"last code point before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"}),
    [](const auto& info) {
        std::string name(info.param.name);
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

struct SpaceCase {
    std::string_view text;
    bool blank;
    std::string_view trimmed;
};

void PrintTo(const SpaceCase& c, std::ostream* os) { for (unsigned char b : c.text) *os << fmt::format("{:02X} ", b); }

class UnicodeWhiteSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(UnicodeWhiteSpace, DecidesBlankAndTrim) {
    const auto& c = GetParam();
    EXPECT_EQ(is_blank(c.text), c.blank);
    EXPECT_EQ(trim(c.text), c.trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnicodeWhiteSpace,
    ::testing::Values(
        SpaceCase{"", true, ""},
        SpaceCase{" \t\r\n\v\f", true, ""},
        SpaceCase{"\xC2\xA0", true, ""},            // U+00A0 no-break space
        SpaceCase{"\xE2\x80\x83", true, ""},        // U+2003 em space
        SpaceCase{"\xE3\x80\x80", true, ""},        // U+3000 ideographic space
        SpaceCase{"\xC2\x85\xE2\x80\xA8", true, ""},  // U+0085, U+2028
        SpaceCase{"\xE2\x80\x8B", false, "\xE2\x80\x8B"},  // U+200B zero width space is no white space
        SpaceCase{"\xEF\xBB\xBF", false, "\xEF\xBB\xBF"},  // U+FEFF neither
        SpaceCase{"  a b  ", false, "a b"},
        SpaceCase{"\xE3\x80\x80x\xC2\xA0y\xE2\x80\x83", false, "x\xC2\xA0y"},
        SpaceCase{"\xE2\x80\x8B x \xE2\x80\x8B", false, "\xE2\x80\x8B x \xE2\x80\x8B"},
        // Invalid bytes are kept as text, never taken for white space.
        SpaceCase{"\xFF", false, "\xFF"},
        SpaceCase{" \xFF \xC2", false, "\xFF \xC2"},
        SpaceCase{"\xE2\x80 ", false, "\xE2\x80"}));

// The validity check and the lossy decoder apply the same rules: over every pair of leading
// bytes, followed by nothing, by the continuation bytes at the edges of their range, or by
// ASCII, a text is valid exactly when decoding replaces nothing.
TEST(Utf8Validity, AgreesWithLossyDecodingOnEveryTwoByteStart) {
    const std::string_view tails[] = {"", "\x80", "\xBF", "\x80\x80", "\xBF\xBF", "A", "\x80" "A", "\xC0"};
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            for (const std::string_view tail : tails) {
                std::string bytes{static_cast<char>(first), static_cast<char>(second)};
                bytes += tail;
                ASSERT_EQ(is_valid_utf8(bytes), from_utf8_lossy(bytes) == bytes)
                    << fmt::format("{:02X} {:02X} + {} tail bytes", first, second, tail.size());
            }
        }
    }
}

TEST(TrimAscii, StopsAtNonAsciiWhiteSpace) {
    EXPECT_EQ(trim_ascii(" \t a \r\n"), "a");
    EXPECT_EQ(trim_ascii("\xC2\xA0" "a"), "\xC2\xA0" "a");
    EXPECT_EQ(trim_ascii(" \f\v "), "");
}

}  // namespace
}  // namespace vantrel::text
