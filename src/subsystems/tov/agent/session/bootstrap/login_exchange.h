// The login of the start-up exchange: the agent program is asked to log in the way the login
// selection chose, and the exchange reads on until the agent program reports the login
// completed. A login that needs the user's browser is opened there; its completion comes as the
// same notification.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

inline constexpr std::string_view kLoginFailed = " login failed";
inline constexpr std::string_view kLoginCompleted = "account/login/completed";

// What the answer to "account/login/start" means.
struct LoginAccepted {};
struct LoginFailed {
    std::string details;  // the whole answer's JSON text
};
struct LoginExternal {
    std::string type;  // the answer's login type
    std::optional<std::string> login_url;
    std::string details;  // the whole answer's JSON text
};
using LoginStartOutcome = std::variant<LoginAccepted, LoginFailed, LoginExternal>;

// An error member fails; else the answer's "/result/type" ("unknown" when it is no text) must be
// "apiKey" for the provider "apiKey" (accepted) and "chatgpt" for "chatgpt" (external); every
// other provider logs in externally whatever the type.
LoginStartOutcome login_start_outcome(std::string_view provider, const json::Value& answer);

// The verdict of an "account/login/completed" notification: its "/params/success" must be the
// boolean true; otherwise it fails with the provider and, when present and not null, the JSON
// text of "/params/error".
ErrorOr<void> login_completion(std::string_view provider, const json::Value& notification);

// Starts the login and reads until it completes; a successful completion stores the provider as
// the login selector and, for "chatgpt", the notification as the ChatGPT login state.
boost::asio::awaitable<ErrorOr<void>> run_login_exchange(AgentSession& session, const std::string& provider);

}  // namespace vantrel::tov
