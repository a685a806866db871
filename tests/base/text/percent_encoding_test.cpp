// Percent-encoding: the two encoders (one URL component, a form field) and the decoder that
// reads both back, malformed escapes that stay as written, "+" as a space only in form
// fields, and forms as "key=value" pairs.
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

class PercentDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecode, GivesTheRawBytes) {
    const auto& c = GetParam();
    EXPECT_EQ(percent_decode(c.text, c.plus_as_space), c.expected) << c.text;
}

// Text that is partly malformed is still decoded where it can be: in "100%+sure%4" the "%" before
// "+" and the cut-off "%4" stay, while the plus still becomes a space, giving "100% sure%4".
INSTANTIATE_TEST_SUITE_P(
    Texts, PercentDecode,
    ::testing::Values(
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
        DecodeCase{"100%+sure%4", true, "100% sure%4"},
        DecodeCase{"", false, ""}));

// Holds one text with both of its encodings, since the two encoders keep different characters.
struct EncodeCase {
    std::string text;
    std::string component;  // as one URL component
    std::string form;       // as a form field
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PercentEncode : public ::testing::TestWithParam<EncodeCase> {};

// Each encoding is read back in its own mode. The form text "a+b" for "a b" would come back with a
// literal plus if plus_as_space were left out.
TEST_P(PercentEncode, KeepsItsOwnCharactersAndDecodesBack) {
    const auto& c = GetParam();
    EXPECT_EQ(percent_encode_component(c.text), c.component);
    EXPECT_EQ(form_urlencode(c.text), c.form);
    EXPECT_EQ(percent_decode(c.component), c.text);
    EXPECT_EQ(percent_decode(c.form, /*plus_as_space=*/true), c.text);
}

// The encoders differ on three characters here: a space is "%20" or "+", "*" is escaped only in a
// component, and "~" only in a form field. A literal plus is "%2B" in both, which lets a form
// reader tell it from a space. Other bytes are escaped one by one, so the two bytes of "é" give
// "%C3%A9".
INSTANTIATE_TEST_SUITE_P(
    Texts, PercentEncode,
    ::testing::Values(
        EncodeCase{"", "", ""},
        EncodeCase{"Az09-._~", "Az09-._~", "Az09-._%7E"},
        EncodeCase{"abcXYZ019*-._", "abcXYZ019%2A-._", "abcXYZ019*-._"},
        EncodeCase{"a b", "a%20b", "a+b"},
        EncodeCase{"/home/dev/report 1.txt", "%2Fhome%2Fdev%2Freport%201.txt", "%2Fhome%2Fdev%2Freport+1.txt"},
        EncodeCase{"a&b=c#d?e+f%", "a%26b%3Dc%23d%3Fe%2Bf%25", "a%26b%3Dc%23d%3Fe%2Bf%25"},
        EncodeCase{"a+b&c=d/e?f#g%h~", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25h~", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25h%7E"},
        EncodeCase{"caf\xC3\xA9", "caf%C3%A9", "caf%C3%A9"},
        EncodeCase{"\xC3\xA9\r\n", "%C3%A9%0D%0A", "%C3%A9%0D%0A"},
        EncodeCase{std::string("\0\xFF", 2), "%00%FF", "%00%FF"}));

// The "&" is written only when the string already holds something, so the first pair gets no
// leading separator. Key and value are both form-encoded, which keeps the "&" in "a&b" from
// starting a new pair, and an empty value still leaves its "=".
TEST(FormPairs, AreAppendedEncodedAfterWhatTheFormHolds) {
    std::string form;
    append_form_pair(form, "ses2.win.F 1", "a&b");
    EXPECT_EQ(form, "ses2.win.F+1=a%26b");
    append_form_pair(form, "func", "");
    EXPECT_EQ(form, "ses2.win.F+1=a%26b&func=");
    std::string query = "x=1";
    append_form_pair(query, "k~", "");
    EXPECT_EQ(query, "x=1&k%7E=");
}

// The pairs are compared in order and with duplicates, so a container that sorts or merges keys
// would not fit.
struct PairsCase {
    std::string_view text;
    FormPairs pairs;
};

void PrintTo(const PairsCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FormPairsDecode : public ::testing::TestWithParam<PairsCase> {};

TEST_P(FormPairsDecode, GivesThePairsInTheirOrder) { EXPECT_EQ(decode_form_pairs(GetParam().text), GetParam().pairs); }

// Empty pieces between "&" are dropped, but "=v" is kept as a pair with an empty key. Only the
// first "=" divides a piece, so "a=b=c" has the value "b=c", and a piece without one has an empty
// value. Key and value are both decoded as form fields: "c%6Dd" becomes "cmd".
INSTANTIATE_TEST_SUITE_P(
    Forms, FormPairsDecode,
    ::testing::Values(
        PairsCase{"", {}},
        PairsCase{"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
        PairsCase{"&&a=1&&", {{"a", "1"}}},
        PairsCase{"a", {{"a", ""}}},
        PairsCase{"a=&b", {{"a", ""}, {"b", ""}}},
        PairsCase{"=v", {{"", "v"}}},
        PairsCase{"a=b=c", {{"a", "b=c"}}},
        PairsCase{"x=2&x=1", {{"x", "2"}, {"x", "1"}}},
        PairsCase{"c%6Dd=ls+-l%20%2Fx", {{"cmd", "ls -l /x"}}},
        PairsCase{"k=%FF%zz%2", {{"k", "\xFF%zz%2"}}}));

}  // namespace
}  // namespace vantrel::text
