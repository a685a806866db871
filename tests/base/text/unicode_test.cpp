// Unicode character data: letters and numbers beyond ASCII, and the full lower-case mapping.
#include "base/text/unicode.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::text {
namespace {

TEST(Unicode, AlphanumericIsAlphabeticOrANumericCategory) {
    for (const char32_t cp : {U'a', U'Z', U'7', U'\u00E9', U'\u0345', U'\u0663', U'\u00BD', U'\u216B', U'\u4E2D',
                              U'\U0001D7CE', U'\u00AA'})
        EXPECT_TRUE(is_alphanumeric(cp)) << static_cast<unsigned>(cp);
    for (const char32_t cp : {U'_', U'-', U'$', U' ', U'\u00A0', U'\u3000', U'\u00D7', U'\u0300', U'\U0001F600',
                              U'\U0010FFFF', U'\0'})
        EXPECT_FALSE(is_alphanumeric(cp)) << static_cast<unsigned>(cp);
}

struct LowerCase {
    std::string text;
    std::string lower;
};

TEST(Unicode, ToLowerIsTheFullMappingWithTheFinalSigma) {
    const std::vector<LowerCase> cases = {
        {"", ""},
        {"B.txt", "b.txt"},
        {"\xC3\x80\xC3\x89\xC3\x8E", "\xC3\xA0\xC3\xA9\xC3\xAE"},                // ÀÉÎ
        {"\xC4\x80\xC4\xAE\xC4\xAF", "\xC4\x81\xC4\xAF\xC4\xAF"},                // Ā Į į: every other code point
        {"\xC5\xB8", "\xC3\xBF"},                                                // Ÿ moves back to ÿ
        {"\xC4\xB0x", "i\xCC\x87x"},                                             // İ: two code points
        {"\xD0\x94\xD0\x9E\xD0\x9C", "\xD0\xB4\xD0\xBE\xD0\xBC"},                // ДОМ
        {"\xE2\x84\xAA", "k"},                                                   // Kelvin sign
        {"\xE1\xBA\x9E", "\xC3\x9F"},                                            // capital sharp s
        {"\xE1\xB2\x90", "\xE1\x83\x90"},                                        // Georgian Mtavruli
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                                // Deseret, four bytes
        {"\xE2\x85\xAB", "\xE2\x85\xBB"},                                        // Roman numeral twelve
        {"\xC3\x9F\xE4\xB8\xAD", "\xC3\x9F\xE4\xB8\xAD"},                        // no mapping
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // ΟΔΟΣ: final ς
        {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                                // ΣΑ
        {"\xCE\xA3", "\xCF\x83"},                                                // a sigma alone ends no word
        {"\xCE\x91\xCE\xA3.", "\xCE\xB1\xCF\x82."},                              // ΑΣ. ends the word
        {"\xCE\x91\xCE\xA3.\xCE\x91", "\xCE\xB1\xCF\x83.\xCE\xB1"},              // ΑΣ.Α: "." is skipped
        {"\xCE\x91.\xCE\xA3 x", "\xCE\xB1.\xCF\x82 x"},                          // Α.Σ x
        {"1\xCE\xA3", "1\xCF\x83"},                                              // a digit is not cased
        {"A\xFF" "B", "a\xEF\xBF\xBD" "b"},                                     // invalid bytes: U+FFFD
    };
    for (const LowerCase& c : cases) EXPECT_EQ(to_lower(c.text), c.lower) << c.text;
}

}  // namespace
}  // namespace vantrel::text
