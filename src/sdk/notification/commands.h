// The SDK's desktop notification commands.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::notification {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::notification
