/*
 * Starts the system and swaps the splash window for the main one, admitting each command only from
 * the window it belongs to. Two independent events must both happen before the swap: the main page
 * reports ready, and the system runs. Each side sets its flag and then tries the reveal, so
 * whichever comes last carries it out. The coordinator's atomic flags hold this shared state.
 */
#include "bin/vantrel/boot/boot_commands.h"

#include <boost/asio/use_awaitable.hpp>

#include "bin/vantrel/boot/system_start_task.h"
#include "runtime/task.h"

namespace vantrel::boot {

namespace asio = boost::asio;

namespace {

// The start task's view of the application.
class StartHost final : public SystemStartHost {
public:
    StartHost(BootCoordinator* coordinator, HostApplication* app) : coordinator_(coordinator), app_(app) {}
    asio::awaitable<ErrorOr<void>> reveal_main_window() override {
        return boot::reveal_main_window(coordinator_, app_);
    }
    void request_exit(int code) override { app_->request_exit(code); }

private:
    BootCoordinator* coordinator_;
    HostApplication* app_;
};

asio::awaitable<void> system_start_task(BootCoordinator* coordinator, HostApplication* app) {
    // Lives in this coroutine's frame, so the pointer passed on stays valid until the start has
    // finished.
    StartHost host(coordinator, app);
    co_await run_system_start(coordinator, &host);
}

}  // namespace

ErrorOr<void> start_system(BootCoordinator& coordinator, HostApplication& app, std::string_view caller_label) {
    if (caller_label != "splash") return std::unexpected(Error(std::string(start_system_refused)));
    // The exchange lets exactly one caller through: the first sees false and spawns the task, a
    // second sees true and still gets success.
    if (!coordinator.start_requested.exchange(true)) {
        // Nobody waits for the start; the coordinator and the application live until exit.
        (void)rt::spawn(app.executor(), system_start_task(&coordinator, &app));
    }
    return {};
}

ErrorOr<void> close_startup_failure(BootCoordinator& coordinator, HostApplication& app,
                                    std::string_view caller_label) {
    if (caller_label != "splash") return std::unexpected(Error(std::string(close_failure_refused)));
    if (!coordinator.startup_failed.load()) return std::unexpected(Error(std::string(no_startup_failure)));
    app.request_exit(1);
    return {};
}

asio::awaitable<ErrorOr<void>> main_ready(BootCoordinator* coordinator, HostApplication* app,
                                          std::string caller_label) {
    if (caller_label != "main") co_return std::unexpected(Error(std::string(main_ready_refused)));
    // Stored before the reveal, which tests it. If the system is not running yet, the call
    // succeeds with nothing shown.
    coordinator->main_interface_ready.store(true);
    co_return co_await reveal_main_window(coordinator, app);
}

asio::awaitable<ErrorOr<void>> reveal_main_window(BootCoordinator* coordinator, HostApplication* app) {
    // Held across the window operations, which suspend. A second caller waits here and then finds
    // the reveal already done.
    auto guard = co_await coordinator->reveal_lock.async_lock(asio::use_awaitable);
    if (!coordinator->main_interface_ready.load() || !coordinator->system_running.load() ||
        coordinator->main_revealed.load() || coordinator->shutdown_started.load())
        co_return ErrorOr<void>{};
    if (!app->has_window("main")) co_return std::unexpected(Error(std::string(main_window_missing)));
    if (!app->has_window("splash")) co_return std::unexpected(Error(std::string(splash_window_missing)));

    // When minimised, the main window is left unshown, but the splash window is hidden all the
    // same.
    if (!app->read_minimized()) {
        auto shown = co_await app->show_window("main");
        if (!shown) co_return shown;
        auto focused = co_await app->focus_window("main");
        if (!focused) co_return focused;
    }
    auto hidden = co_await app->hide_window("splash");
    if (!hidden) co_return hidden;
    // Set last, so a failed window step leaves the reveal open to another attempt, which repeats
    // it from the beginning.
    coordinator->main_revealed.store(true);
    co_return ErrorOr<void>{};
}

}  // namespace vantrel::boot
