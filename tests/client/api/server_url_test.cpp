// Which addresses the main window loads, and the origin the local server is told about.
#include "api/server_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantrel::client {
namespace {

struct UrlCase {
    const char* url;
    std::optional<std::string> origin;  // nothing: not loaded
};

const UrlCase url_cases[] = {
    {"https://example.com/app?x=1", "https://example.com"},
    {"http://Example.COM:8080/", "http://example.com:8080"},
    {"https://example.com:443/", "https://example.com"},
    {"http://127.0.0.1:3000", "http://127.0.0.1:3000"},
    {"http://Host:8080/app.html?x=1#section", "http://host:8080"},
    {"https://example.com/#javascript:alert(1)", "https://example.com"},
    {"http://example.com/#", "http://example.com"},
    {"javascript:alert(1)#http://example.com", std::nullopt},
    {"http://example.com/#a#b", std::nullopt},
    {"http://", std::nullopt},
    {"http://HTTPS://example.com", std::nullopt},
    {"http://javascript:alert(1)", std::nullopt},
    {"httpx://example.com", std::nullopt},
    {"file:///etc/passwd", std::nullopt},
    {"http://a\\\"b", std::nullopt},
};

TEST(ServerUrl, LoadsOnlyHttpAndHttpsAddressesWithAHost) {
    for (const auto& c : url_cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(server_origin(c.url), c.origin);
        EXPECT_EQ(is_loadable_server_url(c.url), c.origin.has_value());
    }
}

}  // namespace
}  // namespace vantrel::client
