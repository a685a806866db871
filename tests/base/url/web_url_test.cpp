// Web URLs read once, as a browser reads them: the host in the ASCII form that is sent, and the
// whole URL in the form that is handed on.
#include "base/url/web_url.h"

#include <gtest/gtest.h>

#include "base/url/web_host.h"

namespace vantrel::url {
namespace {

std::string read(std::string_view text) {
    const auto url = parse_web_url(text);
    return url ? url->href() : "error: " + url.error().message;
}

TEST(WebUrl, ReadsAsABrowserAndHandsOnItsOneForm) {
    struct Case {
        std::string_view text;
        std::string href;  // or "error: <why>"
    };
    const Case cases[] = {
        {"http://example.com", "http://example.com/"},
        {"  HTTPS://User:Pa ss@Example.COM:443/A b?c d#e f\n", "https://User:Pa%20ss@example.com/A%20b?c%20d#e%20f"},
        {"http://example.com:/x", "http://example.com/x"},
        {"https://a:08080?q", "https://a:8080/?q"},
        {"http://h:0080/", "http://h/"},
        {"  http:\\\\h:7\\x\\..\\y", "http://h:7/y"},
        {"http:h/x", "http://h/x"},
        {"http:///h//x", "http://h//x"},
        {"http://h/a/./b/../c/%2e%2E/d", "http://h/a/d"},
        {"http://h/p?q=\\'#f#g", "http://h/p?q=\\%27#f#g"},
        {"http://a@b@c/", "http://a%40b@c/"},
        {"http://evil.com\\@127.0.0.1:4875/", "http://evil.com/@127.0.0.1:4875/"},
        {"http://u:p:q@h/", "http://u:p%3Aq@h/"},
        // Every way of writing an IPv4 address comes out dotted, IPv6 in its shortest form.
        {"http://2130706433:4875", "http://127.0.0.1:4875/"},
        {"http://0x7f.1:4875", "http://127.0.0.1:4875/"},
        {"http://0177.0.0.01:4875", "http://127.0.0.1:4875/"},
        {"http://127.0.0.1.:4875", "http://127.0.0.1:4875/"},
        {"http://%31%32%37.0.0.1:4875", "http://127.0.0.1:4875/"},
        {"http://[0:0:0:0:0:0:0:1]:4875", "http://[::1]:4875/"},
        {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
        {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
        // International names in their "xn--" form; names that are ASCII after mapping as such.
        {"http://ｌｏｃａｌｈｏｓｔ:4875/api/pco?cmd=id", "http://localhost:4875/api/pco?cmd=id"},
        {"http://ＬＯＣＡＬＨＯＳＴ:4875/", "http://localhost:4875/"},
        {"http://ⓛocalhost:4875/", "http://localhost:4875/"},
        {"http://𝐥ocalhost:4875/", "http://localhost:4875/"},
        {"http://local\u00ADhost:4875/", "http://localhost:4875/"},
        {"http://%EF%BD%8Cocalhost:4875/", "http://localhost:4875/"},
        {"http://１２７.０.０.１:4875/", "http://127.0.0.1:4875/"},
        {"http://127。0。0。1:4875/", "http://127.0.0.1:4875/"},
        {"http://０ｘ７ｆ.1:4875/", "http://127.0.0.1:4875/"},
        {"https://bücher.de/", "https://xn--bcher-kva.de/"},
        {"https://Faß.de/", "https://xn--fa-hia.de/"},
        {"http://r3---sn-abc.example/", "http://r3---sn-abc.example/"},
        {"http://localhost./", "http://localhost./"},
        // Refused.
        {"http://local\u200Dhost:4875/", "error: invalid international domain name"},
        {"http://%FF/", "error: invalid international domain name"},
        {"http://ａ／ｂ/", "error: invalid domain character"},
        {"http://%C2%AD/", "error: empty host"},
        {"http://a%2F@b/", "http://a%2F@b/"},
        {"http://h%2Fx/", "error: invalid domain character"},
        {"http://1.2.3.999/", "error: invalid IPv4 address"},
        {"http://1.2.3.4.5/", "error: invalid IPv4 address"},
        {"http://[::1/", "error: invalid IPv6 address"},
        {"http://[::1%25lo]/", "error: invalid IPv6 address"},
        {"http://[1::2::3]/", "error: invalid IPv6 address"},
        {"http://[127.0.0.1]/", "error: invalid IPv6 address"},
        {"http://h:65536/", "error: invalid port number"},
        {"http://h:8o/", "error: invalid port number"},
        {"http://", "error: empty host"},
        {"http://user@/", "error: empty host"},
        {"http://:80/", "error: empty host"},
        {"ftp://h/", "error: not an http or https URL"},
        {"h:4875", "error: not an http or https URL"},
        {"/relative", "error: relative URL without a base"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.text), c.href) << c.text;
        // The form handed on reads as itself: whoever reads it again finds the same URL.
        if (const auto url = parse_web_url(c.text)) EXPECT_EQ(read(url->href()), url->href()) << c.text;
    }
}

TEST(WebUrl, PartsAndOrigin) {
    const auto url = parse_web_url("HTTPS://u:p@ＥＸＡＭＰＬＥ.com:8443/a?b#c");
    ASSERT_TRUE(url) << url.error().message;
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->username, "u");
    EXPECT_EQ(url->password, "p");
    EXPECT_EQ(url->host, "example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->effective_port(), 8443);
    EXPECT_EQ(url->path, "/a");
    EXPECT_EQ(url->query, "b");
    EXPECT_EQ(url->fragment, "c");
    EXPECT_EQ(url->origin(), "https://example.com:8443");
    EXPECT_EQ(parse_web_url("http://h")->effective_port(), 80);
    EXPECT_EQ(parse_web_url("https://h:443")->origin(), "https://h");
}

TEST(WebUrl, ReferencesResolveAgainstTheUrlTheyCameFrom) {
    const auto base = parse_web_url("http://u:p@h:8080/a/b/c?q#f");
    ASSERT_TRUE(base);
    struct Case {
        std::string_view reference;
        std::string href;
    };
    const Case cases[] = {
        {"d", "http://u:p@h:8080/a/b/d"},
        {"../d?x", "http://u:p@h:8080/a/d?x"},
        {"../../../../d", "http://u:p@h:8080/d"},
        {"./", "http://u:p@h:8080/a/b/"},
        {"..", "http://u:p@h:8080/a/"},
        {"/d", "http://u:p@h:8080/d"},
        {"\\d", "http://u:p@h:8080/d"},
        {"?y", "http://u:p@h:8080/a/b/c?y"},
        {"#g", "http://u:p@h:8080/a/b/c?q#g"},
        {"", "http://u:p@h:8080/a/b/c?q"},
        {"//other/x", "http://other/x"},
        {"\\\\ｌｏｃａｌｈｏｓｔ:4875/x", "http://localhost:4875/x"},
        {"http:d", "http://u:p@h:8080/a/b/d"},
        {"http:/d", "http://u:p@h:8080/d"},
        {"https:other/x", "https://other/x"},
        {"HTTPS://Other:443", "https://other/"},
        {"ftp://other/", "error: not an http or https URL"},
        {"http://[x]/", "error: invalid IPv6 address"},
    };
    for (const auto& c : cases) {
        const auto resolved = resolve_web_url(*base, c.reference);
        EXPECT_EQ(resolved ? resolved->href() : "error: " + resolved.error().message, c.href) << c.reference;
    }
}

TEST(WebHost, FileUrlsShareTheHostReading) {
    EXPECT_EQ(parse_web_host("ＬＯＣＡＬＨＯＳＴ").value_or("error"), "localhost");
    EXPECT_EQ(parse_web_host("[::1]").value_or("error"), "[::1]");
    EXPECT_FALSE(parse_web_host(""));
}

}  // namespace
}  // namespace vantrel::url
