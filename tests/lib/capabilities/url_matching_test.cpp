// Remote URL patterns and the open-URL scope check.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "lib/capabilities/capability_tables.h"
#include "lib/capabilities/open_url_scope.h"
#include "lib/capabilities/remote_url_pattern.h"

namespace vantrel::capabilities {
namespace {

// A pattern, an address and whether the first should match the second. Every pattern listed must
// parse, since the test stops at one that does not; refused patterns are covered with the tables.
struct PatternCase {
    std::string pattern;
    std::string url;
    bool matches;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.url; }

class RemotePattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(RemotePattern, Matches) {
    const auto pattern = RemoteUrlPattern::parse(GetParam().pattern);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->matches(GetParam().url), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, RemotePattern,
    ::testing::Values(PatternCase{"https://*", "https://example.com", true},
                    PatternCase{"https://*", "https://example.com/a/b?c=d#e", true},
                    PatternCase{"https://*", "https://example.com:8443/", true},
                    PatternCase{"https://*", "HTTPS://EXAMPLE.COM/", true},
                    PatternCase{"https://*", "http://example.com/", false},
                    // Read as the webview reads it: the host after any number of slashes.
                    PatternCase{"https://*", "https:///nohost", true},
                    PatternCase{"https://*", "https://", false},
                    PatternCase{"https://example.com", "https://ＥＸＡＭＰＬＥ.com/", true},
                    PatternCase{"https://*", "not a url", false},
                    PatternCase{"http://*", "http://[::1]:3000/x", true},
                    PatternCase{"http://*", "vantrel-app://localhost/index.html", false},
                    PatternCase{"https://*.example.com/app/*", "https://a.example.com/app/x", true},
                    PatternCase{"https://*.example.com/app/*", "https://a.example.com/other", false},
                    PatternCase{"https://example.com:8443", "https://example.com:8443/", true},
                    PatternCase{"https://example.com:8443", "https://example.com/", false}));

struct OpenCase {
    std::string url;
    bool allowed;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.url; }

class OpenUrlScope : public ::testing::TestWithParam<OpenCase> {};

// Each scope is checked alone, so that one admitting too little cannot hide behind the other. A
// refusal must repeat the address exactly as it was given.
TEST_P(OpenUrlScope, AdmitsTheFourLinkSchemesOnly) {
    const auto tables = *built_in_capability_tables();
    for (const std::uint64_t number : {1U, 2U}) {
        const shell::CommandScope scopes[] = {tables.scopes.at(number)};
        const auto checked = check_open_url(GetParam().url, scopes);
        EXPECT_EQ(checked.has_value(), GetParam().allowed) << "scope " << number;
        if (!checked) {
            EXPECT_EQ(checked.error().message, "Not allowed to open url " + GetParam().url);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Urls, OpenUrlScope,
                         ::testing::Values(OpenCase{"https://example.com/page", true},
                                         OpenCase{"http://localhost:4875/", true},
                                         OpenCase{"mailto:someone@example.com", true},
                                         OpenCase{"tel:+4912345", true},
                                         OpenCase{"ftp://files.example.com/", false},
                                         OpenCase{"file:///etc/passwd", false},
                                         OpenCase{"javascript:alert(1)", false},
                                         OpenCase{"HTTPS://example.com/", false},
                                         OpenCase{" https://example.com/", false},
                                         OpenCase{"vantrel://https://x.test", false},
                                         OpenCase{"", false}));

TEST(OpenUrlScopeCheck, ADenyObjectWinsAndNoScopeAdmitsNothing) {
    shell::CommandScope scope;
    scope.allow.push_back({{"url", "https://*"}});
    scope.deny.push_back({{"url", "https://evil.example/*"}});
    const shell::CommandScope scopes[] = {scope};
    EXPECT_TRUE(check_open_url("https://good.example/", scopes));
    EXPECT_FALSE(check_open_url("https://evil.example/x", scopes));
    EXPECT_FALSE(check_open_url("https://good.example/", {}));
}

}  // namespace
}  // namespace vantrel::capabilities
