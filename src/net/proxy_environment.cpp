/*
 * Picks the proxy and the bypass list for a scheme from environment variables, taking the first
 * non-empty value among the names tried in order. The lookup is passed in, so any source of
 * variables can stand in for the process environment.
 */
#include "net/proxy_environment.h"

#include <cstdlib>
#include <initializer_list>

namespace vantrel::net {

namespace {

std::string first_set(const EnvironmentLookup& env, std::initializer_list<std::string_view> names) {
    for (auto name : names)
        if (auto value = env(name); value && !value->empty()) return *value;
    return {};
}

}  // namespace

// The name is copied because getenv needs a terminating NUL, which a string_view does not promise.
std::optional<std::string> process_environment(std::string_view name) {
    if (const char* value = std::getenv(std::string(name).c_str())) return std::string(value);
    return std::nullopt;
}

ProxySettings proxy_settings_for(std::string_view scheme, const EnvironmentLookup& env) {
    ProxySettings settings;
    if (scheme == "https")
        settings.proxy = first_set(env, {"https_proxy", "HTTPS_PROXY"});
    else if (scheme == "http")
        settings.proxy = first_set(env, {"http_proxy", "HTTP_PROXY"});
    // Reached by other schemes as well, which therefore get the all_proxy value.
    if (settings.proxy.empty()) settings.proxy = first_set(env, {"all_proxy", "ALL_PROXY"});
    settings.no_proxy = first_set(env, {"no_proxy", "NO_PROXY"});
    return settings;
}

}  // namespace vantrel::net
