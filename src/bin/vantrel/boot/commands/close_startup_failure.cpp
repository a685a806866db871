/*
 * Forwards the calling window's label to the boot command, which itself refuses any caller but the
 * splash window.
 */
#include "bin/vantrel/boot/boot_commands.h"
#include "bin/vantrel/boot/commands/handlers.h"
#include "bin/vantrel/boot/commands/services.h"

namespace vantrel::boot::handlers {

dispatch::Reply close_startup_failure(const dispatch::CommandCall& call) {
    return run_for_window(call, &boot::close_startup_failure);
}

}  // namespace vantrel::boot::handlers
