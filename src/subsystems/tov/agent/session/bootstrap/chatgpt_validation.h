// The check of a stored ChatGPT login: the agent program must read back an authenticated ChatGPT
// account. A login that fails the check, for whatever reason, is forgotten, so that the next
// session asks the page again instead of failing the same way.
#pragma once

#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

inline constexpr std::string_view kChatgptLoginFailed = "chatgpt login failed: ";
inline constexpr std::string_view kNoChatgptAccount =
    "chatgpt login failed: account/read did not return an authenticated ChatGPT account";

// The verdict on the answer to the validating "account/read": its error member's JSON text, or
// an account whose "type" is not "chatgpt", fails.
ErrorOr<void> check_chatgpt_account(const json::Value& answer);

// Asks the agent program for the account with a token refresh and checks the answer. On any
// failure (the check, the write, the read) the login selector and the ChatGPT login state are
// cleared first; a clearing failure is logged, and the failure reported is the validation's.
boost::asio::awaitable<ErrorOr<void>> validate_stored_chatgpt_login(AgentSession& session);

}  // namespace vantrel::tov
