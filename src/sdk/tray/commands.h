// The SDK's tray command.
#pragma once

#include <span>

#include "lib/dispatch/command_row.h"

namespace vantrel::sdk::tray {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::tray
