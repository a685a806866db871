// Which addresses the main window loads, and the origin the local server is told about.
#include "api/server_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantrel::client {
namespace {

struct UrlCase {
    const char* url;
    std::optional<std::string> loaded;  // nothing: not loaded
    std::optional<std::string> origin;
};

// The address loaded and the origin registered are one reading, the webview's: an international
// name, a percent-encoded host or another form of an address is registered as the page that
// loads will have it.
const UrlCase url_cases[] = {
    {"https://example.com/app?x=1", "https://example.com/app?x=1", "https://example.com"},
    {"http://Example.COM:8080/", "http://example.com:8080/", "http://example.com:8080"},
    {"https://example.com:443/", "https://example.com/", "https://example.com"},
    {"http://127.0.0.1:3000", "http://127.0.0.1:3000/", "http://127.0.0.1:3000"},
    {"http://Host:8080/app.html?x=1#section", "http://host:8080/app.html?x=1#section", "http://host:8080"},
    {"https://example.com/#javascript:alert(1)", "https://example.com/#javascript:alert(1)", "https://example.com"},
    {"http://example.com/#", "http://example.com/#", "http://example.com"},
    {"http://example.com/#a#b", "http://example.com/#a#b", "http://example.com"},
    {"http://ＥＸＡＭＰＬＥ.com/x y", "http://example.com/x%20y", "http://example.com"},
    {"http://bücher.de:8080", "http://xn--bcher-kva.de:8080/", "http://xn--bcher-kva.de:8080"},
    {"http://%6C%6Fcalhost:3000/", "http://localhost:3000/", "http://localhost:3000"},
    {"http://0x7f.1:3000/", "http://127.0.0.1:3000/", "http://127.0.0.1:3000"},
    {"http://a\\\"b", "http://a/%22b", "http://a"},
    {"javascript:alert(1)#http://example.com", std::nullopt, std::nullopt},
    {"http://", std::nullopt, std::nullopt},
    {"http://javascript:alert(1)", std::nullopt, std::nullopt},
    {"http://local\u200Dhost:3000", std::nullopt, std::nullopt},
    {"httpx://example.com", std::nullopt, std::nullopt},
    {"file:///etc/passwd", std::nullopt, std::nullopt},
};

TEST(ServerUrl, LoadsOnlyHttpAndHttpsAddressesAsTheWebviewReadsThem) {
    for (const auto& c : url_cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(loadable_server_url(c.url), c.loaded);
        EXPECT_EQ(server_origin(c.url), c.origin);
    }
}

}  // namespace
}  // namespace vantrel::client
