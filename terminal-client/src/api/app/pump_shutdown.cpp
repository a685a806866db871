/*
 * Raises the stop flag, then polls the pump task, leaving it time to end by itself before
 * cancelling it.
 */
#include "api/app/pump_shutdown.h"

#include <thread>

namespace tuiostrel {

bool stop_event_pump(App& app, const PumpShutdownSettings& settings) {
    app.stop_pump->store(true, std::memory_order_relaxed);
    if (!app.pump_task.valid()) return true;
    for (int check = 1; check <= settings.checks; ++check) {
        if (app.pump_task.finished()) return true;
        // With the defaults, 50 pauses of 1 ms pass before the first abort.
        if (check >= settings.cancel_from_check) app.pump_task.abort();
        std::this_thread::sleep_for(settings.pause);
    }
    return app.pump_task.finished();
}

}  // namespace tuiostrel
