// A command's blocking work on one session (a write, a resize) as a job on the blocking pool:
// null when it succeeds, else `failed_text` with the system's text; `task_failed_text` when the
// job does not complete.
#pragma once

#include <functional>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::terminal {

boost::asio::awaitable<dispatch::Reply> run_session_job(std::string_view failed_text, std::string_view task_failed_text,
                                                        std::function<ErrorOr<void>()> work);

}  // namespace vantrel::sdk::terminal
