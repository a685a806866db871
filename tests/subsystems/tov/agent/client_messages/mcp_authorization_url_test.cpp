// MCP authorization URLs: which texts are accepted, and where a message carries one.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "subsystems/tov/agent/client_messages/mcp_authorization_url.h"

namespace vantrel::tov {
namespace {

// Expected when the text cannot be read as an absolute URL with a usable host.
constexpr std::string_view kInvalid = "invalid MCP authorization URL";
// Expected when the text parses but its scheme is not http or https, or it carries a user name or
// a password, even just one of them.
constexpr std::string_view kNotWeb = "MCP authorization requires an HTTP or HTTPS URL without embedded credentials";

// Expected for a loopback host on port 4875. The same host on 4876 or 1455 is accepted, so host
// and port decide together.
constexpr std::string_view kLocalServer = "MCP authorization URL refused";

struct UrlCase {
    std::string_view url;
    std::string_view error;  // empty: accepted
    // Set only where normalising changes the text, so a row without it also asserts that the URL
    // comes back unchanged.
    std::string_view href = {};  // what the browser is handed, when accepted; empty: the URL itself
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; the
// quotes keep an empty URL or a leading space visible.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class AuthorizationUrl : public ::testing::TestWithParam<UrlCase> {};

// Compares only the top-level message, so a parser reason attached as the cause does not affect
// these rows.
TEST_P(AuthorizationUrl, IsAnHttpUrlWithoutCredentials) {
    const auto& c = GetParam();
    const auto checked = check_mcp_authorization_url(c.url);
    if (c.error.empty()) {
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on an accepted URL.
        ASSERT_TRUE(checked) << c.url << ": " << checked.error().chain();
        EXPECT_EQ(*checked, c.href.empty() ? c.url : c.href);
    } else {
        ASSERT_FALSE(checked) << c.url;
        EXPECT_EQ(checked.error().message, c.error) << c.url;
    }
}

// Hosts are judged after normalisation: the full-width zero in ０x7f.1 folds to 0x7f.1, where 0x7f
// is 127 and the last part fills the remaining bytes, giving 127.0.0.1. The third row shows the
// other changes: outer space trimmed, host folded to lower-case ASCII, default port 443 and the
// "." segment dropped, inner space written as %20. A localhost inside redirect_uri is only query
// text and does not count.
INSTANTIATE_TEST_SUITE_P(
    Urls, AuthorizationUrl,
    ::testing::Values(
        UrlCase{"https://x/", {}},
        UrlCase{"HTTP://x.example/cb", {}, "http://x.example/cb"},
        UrlCase{" https://ＡＵＴＨ.example:443/a/./b?q=1 2#f", {}, "https://auth.example/a/b?q=1%202#f"},
        UrlCase{"http://127.0.0.1:4875/api/artifacts/x.html", kLocalServer},
        UrlCase{"http://localhost..:4875/", kLocalServer},
        UrlCase{"http://０x7f.1:4875/debug/ping", kLocalServer},
        UrlCase{"http://127.0.0.1:4876/", {}},
        UrlCase{"http://127.0.0.1:1455/auth/callback?code=a&state=b", {}},
        UrlCase{"https://auth.example/authorize?redirect_uri=http%3A%2F%2Flocalhost", {}},
        UrlCase{"/relative", kInvalid},
        UrlCase{"not a url", kInvalid},
        UrlCase{"", kInvalid},
        UrlCase{"ftp://x/", kNotWeb},
        UrlCase{"javascript:alert(1)", kNotWeb},
        UrlCase{"https://", kInvalid},
        UrlCase{"https://local\u200Dhost/", kInvalid},
        UrlCase{"http://user@x/", kNotWeb},
        UrlCase{"http://:pw@x/", kNotWeb},
        UrlCase{"http://u:p@x/", kNotWeb}));

// A fragment is part of an absolute URL (the RFC 3986 absolute-URI form has none).
TEST(AuthorizationUrl, AcceptsAUrlWithAFragment) {
    const auto checked = check_mcp_authorization_url("https://auth.example/authorize?client_id=a#consent");
    EXPECT_TRUE(checked) << checked.error().chain();
}

TEST(AuthorizationUrl, AnUnreadableUrlKeepsTheParserReason) {
    const auto checked = check_mcp_authorization_url("not a url");
    ASSERT_FALSE(checked);
    // Must be an ASSERT, since the next line dereferences the cause. The reason's wording is left
    // open; it only has to be non-empty.
    ASSERT_NE(checked.error().cause, nullptr);
    EXPECT_FALSE(checked.error().cause->message.empty());
}

struct MessageCase {
    std::string_view message;
    // nullopt means no candidate was a string; an empty string is a found value.
    std::optional<std::string> expected;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.message; }

class AuthorizationUrlInMessage : public ::testing::TestWithParam<MessageCase> {};

// The order is payload.auth_url, payload.authUrl, auth_url, authUrl, whatever the order in the
// JSON text. The lookup does not judge the URL: "" is returned here although
// check_mcp_authorization_url rejects it.
TEST_P(AuthorizationUrlInMessage, IsTheFirstStringInOrder) {
    const auto message = json::Value::parse(GetParam().message);
    EXPECT_EQ(validate_mcp_authorization_url(message), GetParam().expected) << GetParam().message;
}

// Values of the wrong type are passed over and the search goes on, as with the 5, object and null
// that precede "d". A payload that is not an object hides nothing at the top level, and a message
// that is not an object gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    Messages, AuthorizationUrlInMessage,
    ::testing::Values(
        MessageCase{R"({"auth_url":"c","authUrl":"d","payload":{"authUrl":"b","auth_url":"a"}})", "a"},
        MessageCase{R"({"auth_url":"c","authUrl":"d","payload":{"authUrl":"b"}})", "b"},
        MessageCase{R"({"authUrl":"d","auth_url":"c","payload":{}})", "c"},
        MessageCase{R"({"authUrl":"d"})", "d"},
        MessageCase{R"({"payload":{"auth_url":5,"authUrl":{"x":"y"}},"auth_url":null,"authUrl":"d"})", "d"},
        MessageCase{R"({"payload":"https://x/","auth_url":["https://x/"]})", std::nullopt},
        MessageCase{R"({"payload":["https://x/"],"authUrl":"d"})", "d"},
        MessageCase{R"({"payload":{"auth_url":""}})", ""},
        MessageCase{R"({"AUTH_URL":"x","payload":{"Auth_Url":"y"}})", std::nullopt},
        MessageCase{"{}", std::nullopt},
        MessageCase{"null", std::nullopt},
        MessageCase{R"("https://x/")", std::nullopt},
        MessageCase{"[\"https://x/\"]", std::nullopt},
        MessageCase{"5", std::nullopt}));

}  // namespace
}  // namespace vantrel::tov
