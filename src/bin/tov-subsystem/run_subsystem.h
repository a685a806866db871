// One run of tov-subsystem: logging, command line, project folder, agent paths, the server
// task, the command loop, and the graceful stop with the drain of every connection handler.
#pragma once

#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "runtime/runtime.h"

namespace vantrel::tov {

class TovServer;

// `runtime` gives the server the executors of its workers; it outlives the run. `server` holds
// everything the server keeps while it runs and outlives the runtime: tasks that are still
// there when the runtime stops let go of it as they are destroyed.
boost::asio::awaitable<ErrorOr<void>> run_subsystem(std::vector<std::string> args, rt::Runtime* runtime,
                                                    TovServer& server);

// Waits until the four handler counters are zero, or the time limit has passed.
boost::asio::awaitable<void> wait_for_handler_drain(TovServer& server);

}  // namespace vantrel::tov
