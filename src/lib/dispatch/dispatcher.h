// The single entry of the program's own native commands: recognise the command, take its
// arguments, make its guard, then answer inline or start its handler as a task.
#pragma once

#include "lib/dispatch/dispatch_services.h"
#include "lib/dispatch/native_call.h"

namespace vantrel::dispatch {

// False when the command is none of ours (or its handler is not part of this build): the
// call is left unanswered for the shell's not-found reply. True when the call has been
// answered or a task started for it owns its responder.
bool dispatch_native_command(NativeCall call, const DispatchServices& services);

}  // namespace vantrel::dispatch
