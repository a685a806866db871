// The SDK's operating-system commands.
#pragma once

#include <span>

#include "lib/dispatch/command_row.h"

namespace vantrel::sdk::os {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::os
