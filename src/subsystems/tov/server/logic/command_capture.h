// The output and end of a command run in wait mode, read on a blocking thread.
#pragma once

#include <string>

#include "base/error.h"
#include "runtime/spawn/child.h"
#include "runtime/spawn/exit_status.h"

namespace vantrel::tov {

struct CapturedCommand {
    std::string out;
    std::string err;
    process::ExitStatus status;
};

// Reads the command's stdout and stderr pipes to their ends (both at once, so neither can
// fill up and stall the command), then reaps it. Once `stop_fd` turns readable (a stop has
// killed the command's group) it reads no further: what is left may be held open by a
// process that left the group. A `stop_fd` of -1 is never readable.
ErrorOr<CapturedCommand> capture_command(process::Child& command, int stop_fd);

}  // namespace vantrel::tov
