// The SDK's operating-system commands.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::os {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::os
