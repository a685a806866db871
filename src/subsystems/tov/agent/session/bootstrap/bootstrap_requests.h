// The requests of the start-up exchange and their fixed ids. They carry "id", "method" and
// "params" and no "jsonrpc"; the session's own requests begin at kFirstSessionRequestId.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace vantrel::tov {

inline constexpr std::uint64_t kInitializeId = 1;
inline constexpr std::uint64_t kLoginStartId = 2;
inline constexpr std::uint64_t kAccountReadId = 3;
inline constexpr std::uint64_t kThreadStartId = 4;
inline constexpr std::uint64_t kLoginValidationId = 5;

// How this bridge names itself to the agent program when it asks for a thread; the same for
// every session.
inline constexpr std::string_view kServiceName = "vantrel_tov";
static_assert(kServiceName.size() == 11);

// "initialize" with the client's name, title and version.
json::Value initialize_request();
// The "initialized" notification.
json::Value initialized_notification();
// "account/read" asking for a token refresh: the check of a stored ChatGPT login.
json::Value login_validation_request();
// "account/login/start": the API key (null without one) for "apiKey", the provider alone for
// every other provider.
json::Value login_start_request(std::string_view provider, const std::optional<std::string>& api_key);
// "account/read" with empty params.
json::Value account_read_request();
// "thread/start" for an ephemeral thread under the service name.
json::Value thread_start_request();

}  // namespace vantrel::tov
