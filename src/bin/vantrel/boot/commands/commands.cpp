/*
 * Binds each command name to its handler and to the group of callers it is declared for, in a
 * table fixed at compile time.
 */
#include "bin/vantrel/boot/commands/commands.h"

#include "bin/vantrel/boot/commands/handlers.h"
#include "sdk/callers.h"

namespace vantrel::boot {

namespace {

using dispatch::command;
using sdk::own_pages;
using sdk::own_windows;

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::main_ready>("main_ready", own_windows),
    command<&handlers::start_system>("start_system", own_windows),
    command<&handlers::close_startup_failure>("close_startup_failure", own_windows),
    command<&handlers::settings_get>("settings_get", own_pages),
    command<&handlers::settings_save>("settings_save", own_pages),
};

}  // namespace

// The span points into static storage, so it stays valid while the program runs.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::boot
