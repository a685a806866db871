// Ending the event pump at the close of a session.
#pragma once

#include <chrono>

#include "api/app.h"

namespace tuiostrel {

struct PumpShutdownSettings {
    int checks = 101;              // then the exit goes on whether or not the pump has ended
    int cancel_from_check = 51;    // from this check on, each check also cancels the pump task
    std::chrono::microseconds pause{1000};
};

// Sets `stop_pump`, then waits for the pump task with blocking pauses of the calling thread: up to
// `checks` checks, each ending the wait when the task has finished; from `cancel_from_check` on,
// each check also asks for the task's cancellation. Returns whether the task has finished. Run it
// on a thread that may block (never on the runtime worker the pump might need).
bool stop_event_pump(App& app, const PumpShutdownSettings& settings = {});

}  // namespace tuiostrel
