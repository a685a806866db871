/*
 * Checks the addresses built for each kind of request. Sign-on needs only the base, while screen,
 * ping and close put the session id both in the path and in the query. The parts are joined as
 * text, and a result that is not a valid URL is returned as an error instead of an address.
 */
#include "api/protocol/protocol_urls.h"

#include <gtest/gtest.h>

#include "api/protocol/protocol_texts.h"

namespace tuiostrel {
namespace {

// One base and session with the four expected results; the word "error" means that the call must
// fail.
struct UrlCase {
    const char* label;
    std::string base;
    std::string session;
    std::string sign_on, screen, ping, close;
};

class RequestUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(RequestUrls, AreTheBaseFollowedByThePageAndTheQueryPairs) {
    const auto& c = GetParam();
    // value_or() turns a failure into the text "error", so failing and successful calls can share
    // one table.
    EXPECT_EQ(sign_on_url(c.base).value_or("error"), c.sign_on);
    EXPECT_EQ(screen_url(c.base, c.session).value_or("error"), c.screen);
    EXPECT_EQ(ping_url(c.base, c.session).value_or("error"), c.ping);
    EXPECT_EQ(close_url(c.base, c.session).value_or("error"), c.close);
}

// Sign-on still succeeds with the session id that breaks the other three, since it does not use
// the id. An empty session is no error: it leaves two slashes in a row in the path and an empty
// value in the query.
INSTANTIATE_TEST_SUITE_P(
    Bases, RequestUrls,
    ::testing::Values(
        UrlCase{"Plain", "http://host:8080", "S1", "http://host:8080/ostrel/ostrel.aspx",
                "http://host:8080/S1/ostrel/ostrel.aspx?session=S1&func=&transLationMode=false",
                "http://host:8080/S1/ostrel/ostrel.aspx?session=S1&ping=true",
                "http://host:8080/S1/ostrel/ostrel.aspx?session=S1&func=&close=on"},
        // Plain concatenation: a trailing slash gives a double one.
        UrlCase{"TrailingSlash", "https://host/app/", "S1", "https://host/app//ostrel/ostrel.aspx",
                "https://host/app//S1/ostrel/ostrel.aspx?session=S1&func=&transLationMode=false",
                "https://host/app//S1/ostrel/ostrel.aspx?session=S1&ping=true",
                "https://host/app//S1/ostrel/ostrel.aspx?session=S1&func=&close=on"},
        // A session id that breaks the URL (a space in the path) fails those requests.
        UrlCase{"SessionBreaksTheUrl", "http://h", "a b+c", "http://h/ostrel/ostrel.aspx",
                "error", "error", "error"},
        UrlCase{"EmptySession", "http://h", "", "http://h/ostrel/ostrel.aspx",
                "http://h//ostrel/ostrel.aspx?session=&func=&transLationMode=false",
                "http://h//ostrel/ostrel.aspx?session=&ping=true",
                "http://h//ostrel/ostrel.aspx?session=&func=&close=on"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RequestUrl, QueryPairsFollowTheBasesOwnQuery) {
    // The base already contains a "?", so the pairs are appended with "&". A space in a value
    // becomes "+", and an empty value keeps its equals sign.
    EXPECT_EQ(url_with_query("http://h/p?a=1", {{"session", "x y"}, {"func", ""}}).value_or("error"),
              "http://h/p?a=1&session=x+y&func=");
}

TEST(RequestUrl, ABaseThatIsNoUrlFails) {
    auto url = sign_on_url("not a url");
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error().message, protocol_text::kInvalidBaseUrl);
}

}  // namespace
}  // namespace tuiostrel
