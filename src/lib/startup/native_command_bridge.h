// Hands the shell's page calls of the program's own commands to the dispatcher, with the
// services registered at start-up and in the set-up step.
#pragma once

#include "shell/invocation.h"

namespace vantrel::startup {

// The shell's invoke handler: false when the dispatcher does not know the command.
bool dispatch_invocation(shell::Invocation& invocation);

}  // namespace vantrel::startup
