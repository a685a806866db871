// Hands the shell's page calls of the program's own commands to the dispatcher, with vantrel's
// command table and the services registered at start-up and in the set-up step.
#pragma once

#include "lib/dispatch/command_table.h"
#include "shell/invocation.h"

namespace vantrel::startup {

// The shell's invoke handler: false when the table does not know the command.
bool dispatch_invocation(const dispatch::CommandTable& table, shell::Invocation& invocation);

}  // namespace vantrel::startup
