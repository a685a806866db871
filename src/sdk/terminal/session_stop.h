// Stopping one session, bounded: a default shell is asked to exit ("exit\r") and given the
// grace; then its process group gets SIGHUP, and SIGKILL when it has not ended within the kill
// grace. A program of the package gets SIGHUP at once. Only when even SIGKILL does not end it
// within the kill grace, or a signal cannot be sent, does the stop fail. Stops of one session
// take turns; one that finds the child ended succeeds at once.
#pragma once

#include <chrono>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "sdk/terminal/terminal_session.h"

namespace vantrel::sdk::terminal {

struct StopTimings {
    std::chrono::milliseconds stop_grace{10'000};  // after "exit\r"
    std::chrono::milliseconds kill_grace{2'000};   // after SIGHUP, and again after SIGKILL
};

boost::asio::awaitable<ErrorOr<void>> stop_terminal_session(std::shared_ptr<TerminalSession> session,
                                                            StopTimings timings);

}  // namespace vantrel::sdk::terminal
