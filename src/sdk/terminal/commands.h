// The SDK's terminal commands.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::terminal {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::terminal
