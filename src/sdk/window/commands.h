// The SDK's application window commands.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::window {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::window
