/*
 * Runs the start command for the calling window and answers null without waiting for the system to
 * start.
 */
#include "bin/vantrel/boot/boot_commands.h"
#include "bin/vantrel/boot/commands/handlers.h"
#include "bin/vantrel/boot/commands/services.h"

namespace vantrel::boot::handlers {

dispatch::Reply start_system(const dispatch::CommandCall& call) { return run_for_window(call, &boot::start_system); }

}  // namespace vantrel::boot::handlers
