// Reading "vantrel:" links, row by row: prefixes, the authentication route, trimming,
// Base64 payloads and the split into server and title.
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "deep_link/deep_link_parse.h"

namespace vantrel::deep_link {
namespace {

// No `launch` means that the link is ignored. This is only about reading: a server such as "srv"
// or "authx" is accepted here, and whether it may be launched is checked later by
// check_client_launch().
struct LinkCase {
    std::string name;
    std::string url;
    std::optional<PlatformClientLaunch> launch;
};

// Prints the name and the link, so a failing row can be found in the table below.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name << ": " << c.url; }

class ParseDeepLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ParseDeepLink, GivesTheLaunchOfTheLink) {
    const auto launch = parse_deep_link(GetParam().url);
    // Has to stop the test on a mismatch: after it, a launch that is present is also present in
    // the expected row, and both can be read.
    ASSERT_EQ(launch.has_value(), GetParam().launch.has_value());
    if (launch) {
        EXPECT_EQ(launch->server, GetParam().launch->server);
        EXPECT_EQ(launch->title, GetParam().launch->title);
    }
}

// The launch of a payload without a title, where the whole text serves as both server and title.
PlatformClientLaunch both(std::string text) { return {text, text}; }

// "https://x.test$Mon titre" and other payloads in standard Base64.
const std::string kServerAndTitle64 = "aHR0cHM6Ly94LnRlc3QkTW9uIHRpdHJl";  // https://x.test$Mon titre
const std::string kServerOnly64 = "aHR0cHM6Ly94LnRlc3QvYXBw";             // https://x.test/app
// The text has 12 bytes, a multiple of 3, so its 16 characters need no padding.
const std::string kPadded64 = "aHR0cHM6Ly94LnRl";                            // https://x.te, no padding needed
// 14 bytes leave 2 over after groups of 3, which takes one '='.
const std::string kOnePad64 = "aHR0cHM6Ly95LnRlc3Q=";                        // https://y.test
// 13 bytes leave 1 over, which takes two.
const std::string kTwoPads64 = "aHR0cDovL3oudGVzdA==";                       // http://z.test
// This byte can occur nowhere in UTF-8, so the payload decodes as Base64 but gives no text.
const std::string kNotUtf8_64 = "/w==";                                      // the byte 0xFF

INSTANTIATE_TEST_SUITE_P(
    Links, ParseDeepLink,
    ::testing::Values(
        LinkCase{"only_scheme", "vantrel:", std::nullopt},
        LinkCase{"only_authority_prefix", "vantrel://", std::nullopt},
        LinkCase{"only_slashes", "vantrel://///", std::nullopt},
        LinkCase{"only_white_space", "vantrel:// \t\u00a0", std::nullopt},
        LinkCase{"auth_route", "vantrel://auth/callback?code=1", std::nullopt},
        LinkCase{"auth_route_after_scheme", "vantrel:auth/x", std::nullopt},
        LinkCase{"auth_route_after_several_slashes", "vantrel:////auth/x", std::nullopt},
        LinkCase{"auth_followed_by_another_character", "vantrel://authx", both("authx")},
        LinkCase{"auth_without_slash", "vantrel://auth", both("auth")},
        LinkCase{"auth_route_is_case_sensitive", "vantrel://Auth/x", both("Auth/x")},
        LinkCase{"white_space_before_auth", "vantrel:// auth/x", both("auth/x")},
        LinkCase{"payload_without_dollar", "vantrel://https://x.test", both("https://x.test")},
        LinkCase{"server_and_title", "vantrel://https://x.test$My App", PlatformClientLaunch{"https://x.test", "My App"}},
        LinkCase{"scheme_prefix_only", "vantrel:https://x.test$T", PlatformClientLaunch{"https://x.test", "T"}},
        LinkCase{"ends_in_dollar", "vantrel://https://x.test$", both("https://x.test")},
        LinkCase{"ends_in_dollar_and_white_space", "vantrel://https://x.test$ \u3000/", both("https://x.test")},
        LinkCase{"begins_with_dollar", "vantrel://$Title", std::nullopt},
        LinkCase{"two_dollars_split_at_the_first", "vantrel://srv$a$b", PlatformClientLaunch{"srv", "a$b"}},
        LinkCase{"parts_trimmed", "vantrel://\u2003https://x.test \t$\u00a0Title\u3000",
                 PlatformClientLaunch{"https://x.test", "Title"}},
        LinkCase{"trailing_slashes_removed", "vantrel://https://x.test///", both("https://x.test")},
        LinkCase{"leading_slash_stays", "vantrel:/x", both("/x")},
        LinkCase{"percent_escapes_stay", "vantrel://https://x.test$My%20App",
                 PlatformClientLaunch{"https://x.test", "My%20App"}},
        LinkCase{"base64_server_and_title", "vantrel://" + kServerAndTitle64,
                 PlatformClientLaunch{"https://x.test", "Mon titre"}},
        LinkCase{"base64_then_slash", "vantrel://" + kServerOnly64 + "/", both("https://x.test/app")},
        LinkCase{"base64_without_padding_need", "vantrel://" + kPadded64, both("https://x.te")},
        LinkCase{"base64_one_pad", "vantrel://" + kOnePad64, both("https://y.test")},
        LinkCase{"base64_padding_removed_is_used_unchanged", "vantrel://aHR0cHM6Ly95LnRlc3Q",
                 both("aHR0cHM6Ly95LnRlc3Q")},
        LinkCase{"base64_of_bytes_not_utf8_is_used_unchanged", "vantrel://" + kNotUtf8_64, both(kNotUtf8_64)},
        LinkCase{"base64_two_pads_after_scheme_prefix", "vantrel:" + kTwoPads64, both("http://z.test")},
        LinkCase{"prefix_in_another_case", "VANTREL://https://x.test", std::nullopt},
        LinkCase{"scheme_in_another_case", "Vantrel:https://x.test", std::nullopt},
        LinkCase{"other_scheme", "https://x.test", std::nullopt},
        LinkCase{"empty", "", std::nullopt}));

// A login callback becomes one command line for tov-subsystem, the link inside it as it came
// (quotes and line breaks escaped, so one link is one line); every other link becomes none.
TEST(LoginCallbackLine, CarriesTheAuthLinkWhole) {
    // The line ends in a line break, which belongs to the result: the caller can write it out as
    // it is.
    EXPECT_EQ(login_callback_line("vantrel://auth/okta?client_uuid=u&code=1"),
              "{\"event\":\"login\",\"url\":\"vantrel://auth/okta?client_uuid=u&code=1\"}\n");
    // The quote and the line break inside the link come out as \" and \n, so the only real line
    // break is the last character. A link cannot end the line early and begin a second command.
    EXPECT_EQ(login_callback_line("vantrel:auth/x\"\n{"), "{\"event\":\"login\",\"url\":\"vantrel:auth/x\\\"\\n{\"}\n");
    // Near misses: "auth" needs its slash, the scheme has to be "vantrel", and a Base64 payload or
    // an empty text is no callback either.
    for (const char* other : {"vantrel://authx", "vantrel://auth", "https://auth/x", "vantrel://aHR0cDovL3g=", ""})
        EXPECT_EQ(login_callback_line(other), std::nullopt) << other;
}

}  // namespace
}  // namespace vantrel::deep_link
