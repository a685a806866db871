/*
 * Stops the running parts of one application, one kind after another, with each stop finished
 * before the next begins. Windows are destroyed directly, terminals and processes are awaited, and
 * the tray is cleared in a blocking task. Services are looked up as optional, so a missing one
 * counts as success, while a failed stop returns early and leaves the later kinds untouched.
 */
#include "sdk/application_manager/application_stops.h"

#include "sdk/application_manager/manager_texts.h"
#include "sdk/application_manager/window_destroyer.h"
#include "sdk/blocking_task.h"
#include "sdk/process/application_process_service.h"
#include "sdk/terminal/application_terminal_service.h"
#include "sdk/tray/tray_manager.h"
#include "sdk/window/application_window_service.h"

namespace vantrel::sdk::application_manager {

namespace asio = boost::asio;

namespace {

// The service forgets each window when the shell reports its destruction.
ErrorOr<void> destroy_windows(const dispatch::CommandCall& call, const std::string& application_id) {
    auto windows = call.find_service<window::ApplicationWindowService>();
    if (!windows) return {};
    const auto labels = TRY(windows->application_window_ids(application_id));
    if (labels.empty()) return {};
    // Unlike the optional lookups, a missing destroyer is an error, so it is requested only once
    // there is a window to destroy.
    auto destroyer = TRY(call.service<WindowDestroyer>("WindowDestroyer"));
    for (const auto& label : labels) TRY(destroyer->destroy(label));
    return {};
}

asio::awaitable<ErrorOr<void>> clear_tray_items(const dispatch::CommandCall& call, std::string application_id,
                                                std::string name) {
    auto tray = call.find_service<tray::TrayManager>();
    if (!tray) co_return ErrorOr<void>{};
    // The task owns copies of what it needs, and an empty item list is what clears the tray entry.
    // The returned true only fills the bool result type and carries no information.
    auto clear = [tray, application_id = std::move(application_id), name = std::move(name)]() -> ErrorOr<bool> {
        TRY(tray->set_application_items(application_id, name, {}));
        return true;
    };
    auto cleared = co_await run_blocking_task<bool>(texts::tray_task_failed, std::move(clear));
    CO_TRY(std::move(cleared));
    co_return ErrorOr<void>{};
}

}  // namespace

// The call is held by reference across suspensions, so the caller must keep it alive until this
// finishes; the strings are taken by value and live in the coroutine frame. The id is moved only
// in the last step because each earlier step still reads it.
asio::awaitable<ErrorOr<void>> stop_application_parts(const dispatch::CommandCall& call, std::string application_id,
                                                      std::string name) {
    auto windows = destroy_windows(call, application_id);
    if (!windows) co_return windows;
    if (auto terminals = call.find_service<terminal::ApplicationTerminalService>()) {
        auto stopped = co_await terminals->stop_application_terminals(application_id);
        if (!stopped) co_return stopped;
    }
    if (auto processes = call.find_service<sdk::process::ApplicationProcessService>()) {
        auto stopped = co_await processes->stop_application(application_id);
        if (!stopped) co_return stopped;
    }
    co_return co_await clear_tray_items(call, std::move(application_id), std::move(name));
}

}  // namespace vantrel::sdk::application_manager
