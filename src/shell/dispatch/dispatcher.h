// The single entry of a program's native commands: find the command's row by name, check
// the caller, then let the row read the arguments, check the permission and run the handler.
#pragma once

#include "shell/dispatch/command_call.h"
#include "shell/dispatch/command_table.h"

namespace vantrel::dispatch {

// False when the command is none of the table's (no row, and a caller its namespace serves):
// the call is left unanswered for the shell's not-found reply. True when the call has been
// answered, or a task started for it owns its responder.
bool dispatch_command(const CommandTable& table, CommandCall call);

}  // namespace vantrel::dispatch
