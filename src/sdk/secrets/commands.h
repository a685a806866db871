// The SDK's secrets commands.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::secrets {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::secrets
