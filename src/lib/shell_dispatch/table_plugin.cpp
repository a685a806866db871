#include "lib/shell_dispatch/table_plugin.h"

#include "lib/shell_dispatch/native_command_bridge.h"

namespace vantrel::dispatch {

bool TablePlugin::invoke(shell::Invocation& call, const shell::Admission& /*admission*/) {
    // The rows' commands take no scope: the admission only says that the call may go on.
    if (!table_.find(call.command)) return false;
    return dispatch_invocation(table_, call);
}

}  // namespace vantrel::dispatch
