// The SDK's desktop shortcut command.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::shortcut {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::shortcut
