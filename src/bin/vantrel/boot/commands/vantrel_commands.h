// vantrel's native command table: its own commands and the SDK's.
#pragma once

#include "base/error.h"
#include "shell/dispatch/command_table.h"

namespace vantrel::boot {

ErrorOr<dispatch::CommandTable> vantrel_commands();

}  // namespace vantrel::boot
