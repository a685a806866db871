// The SDK's per-application storage commands.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::storage {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::storage
