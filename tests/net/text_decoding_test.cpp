// Response texts decoded by the charset of their Content-Type, with the Encoding Standard's
// labels and UTF-8 when the charset is missing or unknown.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "net/text_decoding.h"
#include "net/whatwg_encodings.h"

namespace vantrel::net {
namespace {

// Follows the way from a Content-Type header to UTF-8 text in three steps. A label is mapped to an
// encoding name, the charset parameter is picked out of the header, and a body is decoded with
// both. The first two steps report a missing or unknown result as an empty optional; the decoding
// rows show what such a response falls back to.
TEST(EncodingLabels, MapToTheirEncodingIgnoringCaseAndSpace) {
    EXPECT_EQ(encoding_for_label("utf8"), "UTF-8");
    EXPECT_EQ(encoding_for_label(" Latin1\t"), "windows-1252");
    EXPECT_EQ(encoding_for_label("US-ASCII"), "windows-1252");
    EXPECT_EQ(encoding_for_label("sjis"), "Shift_JIS");
    EXPECT_EQ(encoding_for_label("utf-16"), "UTF-16LE");
    EXPECT_EQ(encoding_for_label("iso-2022-kr"), "replacement");
    EXPECT_EQ(encoding_for_label("utf-7"), std::nullopt);
    EXPECT_EQ(encoding_for_label(""), std::nullopt);
}

TEST(CharsetParameter, IsFoundAmongTheParameters) {
    EXPECT_EQ(charset_parameter("text/plain; charset=latin1"), "latin1");
    EXPECT_EQ(charset_parameter("text/plain;format=flowed; CharSet = \"koi8-r\" ;x=1"), "koi8-r");
    // The semicolon inside the quotes does not end the parameter, so the "charset=x" in the quoted
    // name must not be found.
    EXPECT_EQ(charset_parameter("text/plain; name=\"a;charset=x\"; charset=utf-8"), "utf-8");
    EXPECT_EQ(charset_parameter("text/plain; flag; charset=gbk"), "gbk");
    EXPECT_EQ(charset_parameter("text/plain"), std::nullopt);
    EXPECT_EQ(charset_parameter(""), std::nullopt);
}

struct DecodeCase {
    std::string name;
    std::string body;
    std::string content_type;
    std::string text;
};

class ResponseText : public ::testing::TestWithParam<DecodeCase> {};

// The result is UTF-8 whatever the body was encoded in.
TEST_P(ResponseText, IsDecoded) { EXPECT_EQ(decode_response_text(GetParam().body, GetParam().content_type), GetParam().text); }

// A byte order mark outranks the header and is removed from the text. Bodies with zero bytes are
// given with their length, since a plain literal would end at the first zero. "\xFF" and "b" are
// separate literals because b is a hex digit and would join the escape. The replacement encoding
// yields a single U+FFFD for the whole three-byte body, and byte 80 becomes U+20AC under
// windows-1252 but U+F780 under x-user-defined.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseText,
    ::testing::Values(
        DecodeCase{"NoCharsetIsUtf8", "caf\xC3\xA9", "text/plain", "caf\xC3\xA9"},
        DecodeCase{"MalformedUtf8IsReplaced", "a\xFF" "b", "", "a\xEF\xBF\xBD" "b"},
        DecodeCase{"UnknownLabelIsUtf8", "caf\xC3\xA9", "text/plain; charset=klingon", "caf\xC3\xA9"},
        DecodeCase{"Latin1IsWindows1252", "\xE9\x80", "text/plain; charset=ISO-8859-1", "\xC3\xA9\xE2\x82\xAC"},
        DecodeCase{"Windows1252KeepsItsC1Bytes", "\x81", "text/plain; charset=windows-1252", "\xC2\x81"},
        DecodeCase{"Koi8r", "\xF0\xD2\xC9", "text/html; charset=koi8-r", "\xD0\x9F\xD1\x80\xD0\xB8"},
        DecodeCase{"ShiftJis", "\x82\xA0", "text/plain; charset=shift_jis", "\xE3\x81\x82"},
        DecodeCase{"ShiftJisBrokenPairIsReplaced", "\x82", "text/plain; charset=shift_jis", "\xEF\xBF\xBD"},
        DecodeCase{"Utf16LeLabel", std::string("h\0i\0", 4), "text/plain; charset=utf-16", "hi"},
        DecodeCase{"Utf8BomBeatsTheLabel", "\xEF\xBB\xBF\xC3\xA9", "text/plain; charset=latin1", "\xC3\xA9"},
        DecodeCase{"Utf16BeBomIsDropped", std::string("\xFE\xFF\0h\0i", 6), "text/plain", "hi"},
        DecodeCase{"Utf16LeBomIsDropped", std::string("\xFF\xFEh\0i\0", 6), "text/plain; charset=utf-8", "hi"},
        DecodeCase{"ReplacementEncoding", "abc", "text/plain; charset=iso-2022-kr", "\xEF\xBF\xBD"},
        DecodeCase{"UserDefined", "a\x80", "text/plain; charset=x-user-defined", "a\xEF\x9E\x80"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel::net
