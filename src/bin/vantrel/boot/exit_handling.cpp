/*
 * Holds an exit back while the services and the system stop side by side, then asks for the exit
 * again. Two flags steer this: one admits a single shutdown, the other lets the repeated request
 * pass.
 */
#include "bin/vantrel/boot/exit_handling.h"

#include <memory>

#include <boost/asio/this_coro.hpp>

#include "bin/vantrel/boot/system_start_task.h"
#include "runtime/task.h"

namespace vantrel::boot {

namespace asio = boost::asio;

namespace {

asio::awaitable<void> stop_system_of(BootCoordinator* coordinator) {
    (void)co_await run_system_stop(coordinator);
}

}  // namespace

bool handle_exit_request(HostApplication& app, ShutdownPlan plan, std::optional<int> code) {
    BootCoordinator* coordinator = plan.coordinator;
    if (!coordinator) return false;
    if (coordinator->shutdown_finished.load()) return false;
    const bool hold = code != restart_exit_code;
    // Later requests during a shutdown start nothing and get the same answer by their own code. A
    // restart is not held, yet it still starts the stops if it comes first.
    if (coordinator->shutdown_started.exchange(true)) return hold;
    (void)rt::spawn(app.executor(), shutdown_services(&app, std::move(plan), code));
    return hold;
}

asio::awaitable<void> shutdown_services(HostApplication* app, ShutdownPlan plan, std::optional<int> code) {
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    // Every stop runs as a task of its own; the shutdown waits for all of them.
    std::vector<rt::TaskHandle<void>> stops;
    // All stops are spawned before the first join, so a slow one does not delay the start of the
    // others.
    for (auto& stop : plan.service_stops) stops.push_back(rt::spawn(executor, stop()));
    if (plan.coordinator) stops.push_back(rt::spawn(executor, stop_system_of(plan.coordinator)));
    for (auto& stop : stops) (void)co_await stop.join();

    // Must be set before the exit is requested: that request comes back through
    // handle_exit_request, which would otherwise hold it again.
    if (plan.coordinator) plan.coordinator->shutdown_finished.store(true);
    app->request_exit(code.value_or(0));
}

}  // namespace vantrel::boot
