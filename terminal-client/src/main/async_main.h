// Everything between the command line and the exit status: the debug log, the terminal, the
// message queue, the HTTP client, the two shared flags, the event pump, the App, the application
// loop and, when the loop fails, the exit step.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "main/command_line.h"
#include "runtime/runtime.h"

namespace tuiostrel {

// Runs on `runtime` (block_on). Returns the error that ends the program with status 1; stops the
// process itself with status 101 on a fatal start-up failure (the log file cannot be opened, the
// logging facility is installed already).
boost::asio::awaitable<vantrel::ErrorOr<void>> async_main(CommandLine command_line, vantrel::rt::Runtime* runtime);

// Writes "<program>: fatal: <what>" and the error on standard error and ends the process with
// status 101 at once, without any clean-up.
[[noreturn]] void fatal_stop(std::string_view what, const vantrel::Error& error);

}  // namespace tuiostrel
