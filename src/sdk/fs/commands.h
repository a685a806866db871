// The SDK's file-system commands.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::fs {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::fs
