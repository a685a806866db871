// The pieces the URL readers share: schemes, host and port splitting, port numbers, IPv6.
#include "base/url/url_parts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace vantrel::url {
namespace {

TEST(UrlParts, LeadingSchemeIsTheValidTextBeforeTheFirstColon) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> scheme;
    };
    const Case cases[] = {
        {"https://example.com", "https"},
        {"FILE:x", "FILE"},
        {"a+b-c.d:rest", "a+b-c.d"},
        {"vantrel-app://page", "vantrel-app"},
        {"no colon", std::nullopt},
        {":empty", std::nullopt},
        {"1http://x", std::nullopt},
        {"ht tp://x", std::nullopt},
        {"a_b:x", std::nullopt},
        {"/path:with:colons", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(leading_scheme(c.text), c.scheme) << c.text;
}

TEST(UrlParts, PortDigitsAreNumbersUpTo65535) {
    struct Case {
        std::string_view digits;
        bool valid;
    };
    const Case cases[] = {
        {"", true},   {"0", true},      {"80", true},      {"65535", true}, {"0000080", true},
        {"65536", false}, {"100000", false}, {"8a", false}, {"-1", false},  {" 80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(valid_port_digits(c.digits), c.valid) << c.digits;
}

TEST(UrlParts, SplitHostPortKeepsBracketsAndRefusesWhatFollowsAnAddress) {
    struct Case {
        std::string_view authority;
        bool splits;
        std::string_view host;
        std::optional<std::string_view> port;
    };
    const Case cases[] = {
        {"example.com", true, "example.com", std::nullopt},
        {"example.com:8080", true, "example.com", "8080"},
        {"example.com:", true, "example.com", ""},
        {":80", true, "", "80"},
        {"a:b:c", true, "a", "b:c"},
        {"[::1]", true, "[::1]", std::nullopt},
        {"[::1]:4875", true, "[::1]", "4875"},
        {"[::1", false, "", std::nullopt},
        {"[::1]x", false, "", std::nullopt},
        {"[::1]x:80", false, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parts = split_host_port(c.authority);
        ASSERT_EQ(parts.has_value(), c.splits) << c.authority;
        if (!parts) continue;
        EXPECT_EQ(parts->host, c.host) << c.authority;
        EXPECT_EQ(parts->port, c.port) << c.authority;
    }
}

}  // namespace
}  // namespace vantrel::url
