// The SDK's secrets commands.
#pragma once

#include <span>

#include "lib/dispatch/command_row.h"

namespace vantrel::sdk::secrets {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::secrets
