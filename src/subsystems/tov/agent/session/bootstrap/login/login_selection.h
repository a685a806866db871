// The login step of a session start: when the login state files already say how to log in it
// returns at once; otherwise it tells the page that a choice is missing and waits on the socket
// until the page chooses. The outcome is the API key for an API-key login, none for ChatGPT.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "subsystems/tov/agent/session/bootstrap/login/pending_logins.h"

namespace vantrel::tov {

class SessionConnection;
struct AgentRegistry;

inline constexpr std::string_view kKeyMissing = "key missing";
inline constexpr std::string_view kExpectedApiKeyMessage = "expected api-key message";
inline constexpr std::string_view kClosedBeforeApiKey = "agent websocket closed before api key was received";

struct LoginSelectionOptions {
    std::chrono::steady_clock::duration external_login_limit = kExternalLoginTimeLimit;
};

// External logins are waited for in `registry`.
boost::asio::awaitable<ErrorOr<std::optional<std::string>>> run_login_selection(
    SessionConnection* connection, AgentRegistry& registry, std::filesystem::path session_folder,
    LoginSelectionOptions options = {});

}  // namespace vantrel::tov
