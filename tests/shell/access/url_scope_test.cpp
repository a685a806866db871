// The opener's URL scopes.
#include <gtest/gtest.h>

#include "shell/access/url_scope.h"

namespace vantrel::shell {
namespace {

// Two identical scopes, so a test can change one of them and see how it combines with the other.
std::vector<CommandScope> web_and_mail_scopes() {
    CommandScope scope;
    for (const char* pattern : {"https://*", "http://*", "mailto:*", "tel:*"}) scope.allow.push_back({{"url", pattern}});
    return {scope, scope};
}

TEST(UrlScope, AdmitsOnlyTheFourSchemes) {
    const auto scopes = web_and_mail_scopes();
    for (const char* url : {"https://example.com/a?b", "http://x", "mailto:someone@example.com", "tel:+4912345"}) {
        EXPECT_TRUE(url_admitted(url, scopes)) << url;
    }
    for (const char* url : {"ftp://example.com/", "file:///etc/passwd", "javascript:alert(1)", "HTTPS://x", " https://x",
                            "vantrel-app://localhost/"}) {
        EXPECT_FALSE(url_admitted(url, scopes)) << url;
    }
}

TEST(UrlScope, DenyWinsAndNoScopeAdmitsNothing) {
    auto scopes = web_and_mail_scopes();
    EXPECT_FALSE(url_admitted("https://example.com", {}));
    scopes[1].deny.push_back({{"url", "https://*.example.com/*"}});
    EXPECT_FALSE(url_admitted("https://evil.example.com/x", scopes));
    EXPECT_TRUE(url_admitted("https://example.org/x", scopes));
}

}  // namespace
}  // namespace vantrel::shell
