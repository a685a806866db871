// Display attributes and field format words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ffw/attribute_styles.h"
#include "ffw/field_format.h"
#include "ffw/palette.h"

namespace tuiostrel {
namespace {

using term::Rgb;
using term::Style;
using namespace palette;

// These modifiers are bits that combine with |, as in B | U for a style that is both bold and
// underlined.
constexpr std::uint8_t B = term::kBold;
constexpr std::uint8_t U = term::kUnderlined;
constexpr std::uint8_t K = term::kSlowBlink;
constexpr FieldFlags kNone{};
constexpr FieldFlags kProtected{PROTECTED};

struct WordCase {
    std::string word;
    std::uint8_t flags;
};

// The rows fix both the syntax and the bit tests. A field is protected when bit 0x2000 is set or
// when bits 8 to 10 equal 6, so 4600 is protected without 0x2000, while 0x0500 and 0x0700 are not.
// Negative words are read as two's complement: -1 is 0xFFFFFFFF and sets all three flags. A sign
// may stand before the digits, even after a lower-case 0x, but a second sign or prefix makes the
// word invalid. FFFFFFFF is the row that shows the upper limit, because 80000000 has none of the
// flag bits anyway.
TEST(DecodeFieldFormat, ReadsSignedHexWords) {
    const std::vector<WordCase> cases = {
        {"0x2000", PROTECTED},
        {"2000", PROTECTED},
        {"+2000", PROTECTED},
        {"0x0600", PROTECTED},  // bits 8 to 10 equal 6
        {"4600", PROTECTED},
        {"0x0700", 0},
        {"0x0500", 0},
        {"0x40A0", AUTO_ENTER | UPPER_CASE},
        {"0x40a0", AUTO_ENTER | UPPER_CASE},
        {"80", AUTO_ENTER},
        {"20", UPPER_CASE},
        {"-1", PROTECTED | AUTO_ENTER | UPPER_CASE},
        {"-80000000", 0},
        {"7FFFFFFF", PROTECTED | AUTO_ENTER | UPPER_CASE},
        {"0x-20", PROTECTED | AUTO_ENTER | UPPER_CASE},  // 0xFFFFFFE0
        {"000000000000002000", PROTECTED},
        // Not a signed 32-bit hexadecimal number: no flags.
        {"80000000", 0},
        {"FFFFFFFF", 0},
        {"", 0},
        {"0x", 0},
        {"0X20", 0},
        {"+", 0},
        {"-", 0},
        {"+-20", 0},
        {"12G4", 0},
        {" 20", 0},
        {"20 ", 0},
        {"0x0x20", 0},
    };
    for (const auto& c : cases) {
        // The word is quoted in the failure text so that an empty word or one with a space at
        // either end can be recognised.
        EXPECT_EQ(decode_field_format(c.word).bits, c.flags) << "word \"" << c.word << "\"";
    }
}

// The comparison is exact: lower-case hex digits and surrounding spaces do not match, and neither
// do codes next to the hidden ones, such as 26 and 28.
TEST(HiddenAttribute, OnlyTheFourExactCodes) {
    for (std::string code : {"27", "2F", "37", "3F"}) EXPECT_TRUE(is_hidden_attribute(code)) << code;
    for (std::string code : {"2f", "3f", "27 ", " 27", "2", "", "20", "26", "28", "36", "38", "3E"})
        EXPECT_FALSE(is_hidden_attribute(code)) << code;
}

// The modifiers come before the underline colour here, while Style is filled in the order
// foreground, background, underline, modifiers. The rows can then give modifiers without naming an
// underline colour.
Style S(std::optional<Rgb> fg, std::optional<Rgb> bg = std::nullopt, std::uint8_t mods = 0,
        std::optional<Rgb> underline = std::nullopt) {
    return Style{fg, bg, underline, mods};
}
// Stands for a colour the style leaves unset, mostly to reach the modifiers argument past an unset
// background, as in S(kWhite, kKeep, B).
constexpr std::optional<Rgb> kKeep = std::nullopt;

struct RunCase {
    std::string code;
    Style style;
};

// The table leaves out the hidden codes 27, 2F, 37 and 3F. Matching is by exact text: 2A is red
// and blinking, but 2a falls back to plain green like any unknown code.
TEST(TextRunStyle, FollowsTheTable) {
    const std::vector<RunCase> table = {
        {"20", S(kGreen)},
        {"21", S(kBlack, kGreen)},
        {"22", S(kWhite, kKeep, B)},
        {"23", S(kBlack, kWhite)},
        {"24", S(kGreen, kKeep, U)},
        {"25", S(kBlack, kGreen)},
        {"26", S(kWhite, kKeep, B | U)},
        {"28", S(kRed)},
        {"29", S(kBlack, kRed)},
        {"2A", S(kRed, kKeep, K)},
        {"2B", S(kWhite, kRed, K)},
        {"2C", S(kRed)},
        {"2D", S(kWhite, kRed)},
        {"2E", S(kRed, kKeep, K)},
        {"30", S(kTurquoise, kKeep, U)},
        {"31", S(kBlack, kTurquoise, U)},
        {"32", S(kYellow, kKeep, U)},
        {"33", S(kBlack, kYellow, U)},
        {"34", S(kTurquoise, kKeep, U)},
        {"35", S(kBlack, kTurquoise, U)},
        {"36", S(kYellow, kKeep, U)},
        {"38", S(kPink)},
        {"39", S(kBlack, kPink)},
        {"3A", S(kBlue)},
        {"3B", S(kBlack, kBlue)},
        {"3C", S(kPink, kKeep, U)},
        {"3D", S(kBlack, kPink)},
        {"3E", S(kBlue, kKeep, U)},
        // Anything else reads as "20".
        {"2a", S(kGreen)},
        {"", S(kGreen)},
        {"2", S(kGreen)},
        {"222", S(kGreen)},
        {"40", S(kGreen)},
        {"1F", S(kGreen)},
        {"2G", S(kGreen)},
    };
    for (const auto& row : table) EXPECT_EQ(text_run_style(row.code), row.style) << "code " << row.code;
}

// One code with its expected style in both protection states. For fields that are not hidden, the
// entry style is incomplete until the test adds the underline.
struct FieldCase {
    std::string code;
    Style entry;       // not protected, before the entry underline
    Style protected_;  // protected
};

TEST(FieldStyle, FollowsTheTableWithTheEntryUnderline) {
    const std::vector<FieldCase> table = {
        {"20", S(kGreen), S(kGreen)},
        {"21", S(kKeep, kGreen), S(kKeep, kGreen)},
        {"22", S(kGreen, kKeep, B), S(kGreen, kBlack, B)},
        {"23", S(kKeep, kWhite), S(kKeep, kWhite)},
        {"24", S(kGreen), S(kGreen, kWhite)},
        {"25", S(kKeep, kGreen), S(kKeep, kGreen)},
        {"26", S(kWhite, kKeep, B), S(kGreen, kWhite, B)},
        {"28", S(kRed), S(kRed, kWhite)},
        {"29", S(kKeep, kRed), S(kKeep, kRed)},
        {"2A", S(kRed, kKeep, K), S(kRed, kWhite)},
        {"2B", S(kWhite, kRed, K), S(kWhite, kRed)},
        {"2C", S(kRed), S(kRed, kWhite)},
        {"2D", S(kWhite, kRed), S(kWhite, kRed)},
        {"2E", S(kRed, kKeep, K), S(kRed, kKeep, K)},
        {"30", S(kTurquoise), S(kTurquoise, kWhite)},
        {"31", S(kKeep, kTurquoise), S(kKeep, kTurquoise)},
        {"32", S(kYellow), S(kYellow, kWhite)},
        {"33", S(kKeep, kYellow), S(kKeep, kYellow)},
        {"34", S(kTurquoise), S(kTurquoise, kWhite)},
        {"35", S(kKeep, kTurquoise), S(kKeep, kTurquoise)},
        {"36", S(kYellow), S(kYellow, kWhite)},
        {"38", S(kPink), S(kPink, kWhite)},
        {"39", S(kKeep, kPink), S(kKeep, kPink)},
        {"3A", S(kBlue), S(kBlue, kWhite)},
        {"3B", S(kBlack, kBlue), S(kBlack, kBlue)},
        {"3C", S(kPink), S(kPink, kWhite)},
        {"3D", S(kKeep, kPink), S(kKeep, kPink)},
        {"3E", S(kBlue), S(kBlue, kWhite)},
        {"2a", S(kGreen), S(kGreen)},
        {"", S(kGreen), S(kGreen)},
    };
    for (const auto& row : table) {
        // The underline is added to a copy, and |= keeps the bits already in the row. Code 2A
        // therefore expects blink and underline together, with a green underline below red text.
        // Protected fields are compared with the row as it stands.
        Style entry = row.entry;
        entry.add_modifier |= U;
        entry.underline_color = kGreen;
        EXPECT_EQ(field_style(row.code, kNone), entry) << "entry field, code " << row.code;
        EXPECT_EQ(field_style(row.code, kProtected), row.protected_) << "protected field, code " << row.code;
    }
}

// Here the entry column is already the complete expectation, so nothing is added before comparing.
// For code 27 that is a style with no colour and no modifier set.
TEST(FieldStyle, HiddenFieldsNeverGetTheEntryUnderline) {
    const std::vector<FieldCase> hidden = {
        {"27", S(kKeep), S(kKeep)},
        {"2F", S(kRed), S(kRed, kWhite)},
        {"37", S(kTurquoise), S(kTurquoise)},
        {"3F", S(kBlue), S(kBlue, kWhite)},
    };
    for (const auto& row : hidden) {
        EXPECT_EQ(field_style(row.code, kNone), row.entry) << row.code;
        EXPECT_EQ(field_style(row.code, kProtected), row.protected_) << row.code;
    }
}

// Code 22 suits this check because its two styles differ: the entry field has the underline and no
// background, the protected one has a black background. A flag that switched between them would
// show.
TEST(FieldStyle, OtherFlagsDoNotChangeTheStyle) {
    EXPECT_EQ(field_style("22", FieldFlags{AUTO_ENTER | UPPER_CASE}), field_style("22", kNone));
    EXPECT_EQ(field_style("22", FieldFlags{PROTECTED | AUTO_ENTER}), field_style("22", kProtected));
}

}  // namespace
}  // namespace tuiostrel
