// The shell plugin ("shell"): "shell|open" opens a path or address with the desktop's default
// application, through the one opener (runtime/spawn/opener.h), the target as one argument of
// its own. Its page interface, window.__VANTREL_SHELL__, also offers the process requests
// ("shell|execute", "shell|spawn", "shell|stdin_write", "shell|kill"); no capability grants them,
// so the shell refuses them before this plugin is reached, and it has no handler
// for them.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "base/error.h"
#include "shell/dispatch/command_row.h"

namespace vantrel::client {

// Its rows, for the program's table.
std::span<const dispatch::CommandRow> shell_plugin_commands();

// Its page interface, for every page of the app.
std::string_view shell_page_script();

}  // namespace vantrel::client
