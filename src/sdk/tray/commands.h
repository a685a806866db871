// The SDK's tray command.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::tray {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::tray
