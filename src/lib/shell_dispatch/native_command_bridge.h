// Hands the shell's page calls of a program's own commands to the dispatcher, with the program's
// command table and the services registered at start-up and in the set-up step.
#pragma once

#include "shell/dispatch/command_table.h"
#include "shell/invocation.h"

namespace vantrel::dispatch {

// The shell's invoke handler: false when the table does not know the command.
bool dispatch_invocation(const CommandTable& table, shell::Invocation& invocation);

}  // namespace vantrel::dispatch
