// The SDK's desktop notification commands.
#pragma once

#include <span>

#include "lib/dispatch/command_row.h"

namespace vantrel::sdk::notification {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::notification
