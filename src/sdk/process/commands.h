// The commands through which applications run the executables of their packages.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::process {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::process
