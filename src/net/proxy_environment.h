// Proxies come from the usual environment variables, read here and handed to libcurl
// explicitly, so every request of the project follows the same rules.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::net {

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
std::optional<std::string> process_environment(std::string_view name);

struct ProxySettings {
    std::string proxy;     // empty: connect directly
    std::string no_proxy;  // hosts that bypass the proxy (curl's list syntax, as no_proxy gives it)
};

// For "http": http_proxy, HTTP_PROXY; for "https": https_proxy, HTTPS_PROXY; then all_proxy,
// ALL_PROXY for both. The lower-case name wins over the upper-case one; empty values count as
// unset. no_proxy, then NO_PROXY.
ProxySettings proxy_settings_for(std::string_view scheme, const EnvironmentLookup& env);

}  // namespace vantrel::net
