// The program's own commands: the start of the system, the reveal of the main window, and the
// settings.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::boot {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::boot
