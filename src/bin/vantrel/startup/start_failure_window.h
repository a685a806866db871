// What vantrel shows when it cannot start before any page can: the web sandbox is missing, and
// without it no page is shown, the splash's own included.
#pragma once

#include <string>

namespace vantrel::startup {

// Writes `line` to standard error and, where there is a display, shows it in a window of the
// desktop's own ("Starting Vantrel") until the user closes it. Returns the program's exit
// status, 1.
int show_start_failure(const std::string& line);

}  // namespace vantrel::startup
