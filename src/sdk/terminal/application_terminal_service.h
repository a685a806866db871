// The applications' terminal sessions, each under its terminal id with its owner application.
// One for the program, kept until exit.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"

namespace vantrel::sdk::terminal {

class ApplicationTerminalService {
public:
    // Stops the application's sessions one after the other, each as the stop command does; the
    // first failure ends it with its text, and the sessions after it are left running. Bounded:
    // a session that does not end is killed.
    boost::asio::awaitable<ErrorOr<void>> stop_application_terminals(std::string application_id);
    // Every session of every application, at program exit; failures are logged.
    boost::asio::awaitable<void> stop_all_terminals();
};

}  // namespace vantrel::sdk::terminal
