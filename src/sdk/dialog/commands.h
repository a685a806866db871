// The SDK's file dialog command.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::dialog {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::dialog
