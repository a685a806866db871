// The applications' terminal sessions, each under its terminal id with its owner application.
// One for the program, kept until exit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "packages/registry/application_package_registry.h"
#include "sdk/terminal/session_start.h"
#include "sdk/terminal/session_stop.h"
#include "sdk/terminal/session_table.h"
#include "sdk/terminal/terminal_event.h"

namespace vantrel::sdk::terminal {

class ApplicationTerminalService {
public:
    explicit ApplicationTerminalService(TerminalEventSink events, StopTimings timings = {})
        : table_(std::make_shared<SessionTable>(std::move(events))), timings_(timings) {}

    // Blocking: starts a session for the application and gives its terminal id.
    ErrorOr<std::uint64_t> start(const packages::ApplicationPackageRegistry& registry, const std::string& application_id,
                                 const TerminalStartRequest& request) {
        return start_terminal_session(table_, registry, application_id, request);
    }

    // The running session `terminal_id` when the application owns it.
    [[nodiscard]] ErrorOr<std::shared_ptr<TerminalSession>> check_terminal_owner(std::string_view application_id,
                                                                                std::uint64_t terminal_id) const;

    // Stops one session (see session_stop.h); the session's waiter removes it from the table.
    boost::asio::awaitable<ErrorOr<void>> stop(std::shared_ptr<TerminalSession> session) const {
        return stop_terminal_session(std::move(session), timings_);
    }

    // Stops the application's sessions all at once, each as the stop command does, and waits
    // for every one; the first failure (in table order) is the result. Bounded: a session that
    // does not end is killed.
    boost::asio::awaitable<ErrorOr<void>> stop_application_terminals(std::string application_id);
    // Every session of every application, at program exit, all at once; from now on no session
    // starts. Failures are logged.
    boost::asio::awaitable<void> stop_all_terminals();

private:
    std::shared_ptr<SessionTable> table_;
    StopTimings timings_;
};

}  // namespace vantrel::sdk::terminal
