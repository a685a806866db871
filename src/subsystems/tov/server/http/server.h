// The server task: binds 127.0.0.1:4875, reports the bind, serves until the shutdown flag
// changes, then stops accepting, lets open HTTP connections finish and returns.
#pragma once

#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "base/error.h"
#include "runtime/oneshot.h"
#include "runtime/watch.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/server/http/http_session.h"

namespace vantrel::tov {

inline constexpr std::string_view kServerAddress = "127.0.0.1";
inline constexpr unsigned short kServerPort = 4875;

// The bound address, or the bind error's text.
using BindReport = std::variant<boost::asio::ip::tcp::endpoint, std::string>;

class TovServer;

// Each accepted connection runs on an executor from `next_executor`. Serves until `shutdown`
// (a receiver of the server's shutdown flag) changes; `server` outlives the task.
boost::asio::awaitable<ErrorOr<void>> serve_http(TovServer& server, AgentAppState state, rt::WatchReceiver<bool> shutdown,
                                                 rt::OneshotSender<BindReport> bind_report,
                                                 ExecutorSource next_executor);

}  // namespace vantrel::tov
