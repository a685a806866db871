// The main window's commands that manage the installed applications.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::application_manager {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::application_manager
