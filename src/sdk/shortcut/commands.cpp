/*
 * Binds the desktop shortcut command's name to its handler, callers and permission.
 */
#include "sdk/shortcut/commands.h"

#include "sdk/callers.h"
#include "sdk/shortcut/handlers.h"

namespace vantrel::sdk::shortcut {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission create{"shortcut:create"};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::create_desktop>("application_shortcut_create_desktop", callers, create),
};

}  // namespace

// The span borrows the table, whose static storage keeps it valid.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::shortcut
