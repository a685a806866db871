// The handlers of the SDK's operating-system commands.
#pragma once

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::os::handlers {

// "linux", whatever the arguments.
dispatch::Reply platform(const dispatch::CommandCall& call);

}  // namespace vantrel::sdk::os::handlers
