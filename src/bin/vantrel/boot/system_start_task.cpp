/*
 * Runs the system's start and stop under the coordinator's one system lock, so a stop asked for
 * during a start waits until that start has finished or failed.
 */
#include "bin/vantrel/boot/system_start_task.h"

namespace vantrel::boot {

boost::asio::awaitable<void> run_system_start(BootCoordinator* coordinator, SystemStartHost* host) {
    auto system = co_await coordinator->system_lock.lock();
    auto started = co_await system::start_system_sequence(system.get());
    system.unlock();

    if (!started) {
        if (!coordinator->shutdown_started.load()) coordinator->startup_failed.store(true);
        co_return;
    }
    coordinator->system_running.store(true);
    // A shutdown may have begun while the subsystems were starting, so the flag is read here,
    // before the window is revealed.
    if (coordinator->shutdown_started.load()) co_return;
    auto revealed = co_await host->reveal_main_window();
    if (!revealed) host->request_exit(1);
}

boost::asio::awaitable<system::SubsystemResult<void>> run_system_stop(BootCoordinator* coordinator) {
    auto system = co_await coordinator->system_lock.lock();
    co_return co_await system::stop_system(system.get());
}

}  // namespace vantrel::boot
