// Opening a file, folder or URL with the desktop's default application. Every program opens
// things here and nowhere else. The target is always handed over as one argument of its own,
// never through a shell.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "runtime/spawn/exit_status.h"

namespace vantrel::process {

// Starts the desktop opener (`xdg-open`, or the program named by VANTREL_OPENER, which tests
// point at a fake that records its argument) with `target` as its only argument, and returns
// once it has started; the opener is reaped in the background. A target that would read as an
// option (it starts with "-") is refused with "refusing to open a target that starts with '-'".
ErrorOr<void> open_with_default_application(std::string_view target);

// The same, waiting until the opener has exited; its exit status decides success
// ("the opener failed: exit status: N").
ErrorOr<void> open_with_default_application_and_wait(std::string_view target);

// The program the opener runs: VANTREL_OPENER when it is set and not empty, else "xdg-open".
std::string opener_program();

// Runs the opener on `target` like open_with_default_application_and_wait, and gives how it
// ended, for callers that word a failed run themselves. Fails only when the opener could not
// be started or the target was refused.
ErrorOr<ExitStatus> run_opener_and_wait(std::string_view target);

}  // namespace vantrel::process
