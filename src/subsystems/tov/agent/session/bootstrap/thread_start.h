// The last step of the start-up exchange: the agent program creates the conversation thread.
#pragma once

#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

inline constexpr std::string_view kThreadStartFailed = "thread/start failed: ";
inline constexpr std::string_view kNoThreadId =
    "thread/start response did not contain a thread id in a supported location: ";

// The thread id of a "thread/start" answer: the first text of "/result/thread/id",
// "/result/threadId" and "/result/id". Fails with the error member's JSON text, or with the whole
// answer when no place holds a text.
ErrorOr<std::string> thread_id_from_answer(const json::Value& answer);

// Writes "account/read" (its answer is not awaited: the page's account status comes from it) and
// "thread/start", and waits for the thread.
boost::asio::awaitable<ErrorOr<std::string>> request_thread(AgentSession& session);

}  // namespace vantrel::tov
