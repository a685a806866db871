/*
 * Lists the window commands, tying each name to its handler, the callers it admits and, for some,
 * a permission.
 */
#include "sdk/window/commands.h"

#include "sdk/callers.h"
#include "sdk/window/handlers.h"
#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission create{texts::window_create_permission};

// Closing all windows and setting the theme name no permission; the theme row has its own set of
// callers.
constexpr dispatch::CommandRow rows[] = {
    command<&handlers::open>("application_window_open", callers, create),
    command<&handlers::close>("application_window_close", callers, create),
    command<&handlers::focus>("application_window_focus", callers, create),
    command<&handlers::exists>("application_window_exists", callers, create),
    command<&handlers::close_all>("application_window_close_all", callers),
    command<&handlers::set_theme>("application_window_set_theme", theme_callers),
};

}  // namespace

// The span stays valid because the table has static storage.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::window
