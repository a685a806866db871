// Which proxy a request uses, from the environment variables in both cases.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "net/proxy_environment.h"

namespace vantrel::net {
namespace {

// Tables of environment variables are turned into the proxy and the bypass list for one scheme.
// Each row's map is wrapped in a lookup function, passed to `proxy_settings_for`, and the two
// results are compared with the row. The real environment is never read, so rows cannot affect
// each other.
struct ProxyCase {
    std::string scheme;
    std::map<std::string, std::string, std::less<>> env;
    std::string proxy;
    std::string no_proxy;
};

class ProxyChoice : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyChoice, FollowsTheVariables) {
    const auto& c = GetParam();
    EnvironmentLookup env = [&c](std::string_view name) -> std::optional<std::string> {
        // The transparent comparator of the map lets `find` take the view without building a
        // string.
        auto it = c.env.find(name);
        if (it == c.env.end()) return std::nullopt;
        return it->second;
    };
    ProxySettings settings = proxy_settings_for(c.scheme, env);
    EXPECT_EQ(settings.proxy, c.proxy);
    EXPECT_EQ(settings.no_proxy, c.no_proxy);
}

// An empty variable counts as unset, so `HTTP_PROXY` gets its turn behind an empty `http_proxy`.
// The scheme's own variable goes before the one for all schemes, and `no_proxy` is reported even
// when there is no proxy.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyChoice,
    ::testing::Values(
        ProxyCase{"http", {}, "", ""},
        ProxyCase{"http", {{"http_proxy", "http://p:1"}}, "http://p:1", ""},
        ProxyCase{"http", {{"HTTP_PROXY", "http://P:1"}}, "http://P:1", ""},
        ProxyCase{"http", {{"http_proxy", "http://low:1"}, {"HTTP_PROXY", "http://up:1"}}, "http://low:1", ""},
        ProxyCase{"http", {{"http_proxy", ""}, {"HTTP_PROXY", "http://up:1"}}, "http://up:1", ""},
        // A proxy for the other scheme does not apply.
        ProxyCase{"https", {{"http_proxy", "http://p:1"}}, "", ""},
        ProxyCase{"https", {{"HTTPS_PROXY", "http://s:1"}, {"ALL_PROXY", "http://a:1"}}, "http://s:1", ""},
        ProxyCase{"https", {{"all_proxy", "socks5://a:1"}}, "socks5://a:1", ""},
        ProxyCase{"http", {{"ALL_PROXY", "http://a:1"}, {"NO_PROXY", "localhost,.lan"}}, "http://a:1", "localhost,.lan"},
        ProxyCase{"http", {{"no_proxy", "*"}, {"NO_PROXY", "x"}}, "", "*"}));

}  // namespace
}  // namespace vantrel::net
