// vantrel's library entry: registers its facilities, services, set-up step, command
// dispatcher and window-event handler on the shell, builds the built-in configuration on a
// thread of its own, and runs the event loop. Returns the loop's exit code.
#pragma once

namespace vantrel::startup {

int run(int argc, const char* const* argv);

}  // namespace vantrel::startup
