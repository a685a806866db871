/*
 * Ties the terminal command names to their handlers, callers and permission in one fixed table.
 */
#include "sdk/terminal/commands.h"

#include "sdk/callers.h"
#include "sdk/terminal/handlers.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission open{texts::permission};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::start>("application_terminal_start", callers, open),
    command<&handlers::write>("application_terminal_write", callers),
    command<&handlers::resize>("application_terminal_resize", callers),
    command<&handlers::stop>("application_terminal_stop", callers),
};

}  // namespace

// The span points into a static array, so it stays valid for the whole run.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::terminal
