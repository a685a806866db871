// Where a web URL connects, read as a browser reads it.
#include "base/url/browser_url.h"

#include <gtest/gtest.h>

namespace vantrel::url {
namespace {

TEST(WebUrlEndpoint, HostInItsBrowserFormAndThePortOrTheSchemesOwn) {
    struct Case {
        std::string_view url;
        std::string endpoint;  // "host port", or the failure
    };
    const Case cases[] = {
        {"http://example.com/a", "example.com 80"},
        {"HTTPS://Example.COM", "example.com 443"},
        {"http://example.com:/x", "example.com 80"},
        {"https://a:08080?q", "a 8080"},
        {"http://user:pw@h:1#f", "h 1"},
        {"  http:\\\\h:7\\x", "h 7"},
        // Every way of writing an IPv4 address comes out dotted.
        {"http://2130706433:4875", "127.0.0.1 4875"},
        {"http://0x7f.1:4875", "127.0.0.1 4875"},
        {"http://0177.0.0.01:4875", "127.0.0.1 4875"},
        {"http://127.0.0.1.:4875", "127.0.0.1 4875"},
        {"http://%31%32%37.0.0.1:4875", "127.0.0.1 4875"},
        {"http://[::1]:4875", "[::1] 4875"},
        {"http://1.2.3.999/", "invalid IPv4 address"},
        {"http://h:65536/", "invalid port number"},
        {"http://", "empty host"},
        {"ftp://h/", "not an http or https URL"},
        {"h:4875", "not an http or https URL"},
    };
    for (const auto& c : cases) {
        const auto got = parse_web_url_endpoint(c.url);
        EXPECT_EQ(got ? got->host + " " + std::to_string(got->port) : got.error().message, c.endpoint) << c.url;
    }
}

}  // namespace
}  // namespace vantrel::url
