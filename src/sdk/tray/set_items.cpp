/*
 * Handles the command that replaces an application's tray items. The registry supplies the
 * submenu's display name, then the tray manager does the update inside a task on the blocking
 * pool, whose result becomes the reply. A failed lookup ends the command before any work is
 * queued.
 */
#include <functional>

#include "packages/registry/application_package_registry.h"
#include "sdk/blocking_task.h"
#include "sdk/tray/handlers.h"
#include "sdk/tray/tray_manager.h"
#include "sdk/tray/tray_texts.h"

namespace vantrel::sdk::tray::handlers {

boost::asio::awaitable<dispatch::Reply> set_items(dispatch::CommandCall call, SetItemsCommand args) {
    const auto registry = CO_TRY(call.service<packages::ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    std::string display_name = CO_TRY(registry->display_name(args.application_id));
    std::shared_ptr<TrayManager> manager = CO_TRY(call.service<TrayManager>("TrayManager"));
    // The update waits for the main loop, so it runs on the blocking pool.
    std::function<ErrorOr<json::OrderedValue>()> work = [manager = std::move(manager), args = std::move(args),
                                                         display_name = std::move(display_name)]() mutable
        -> ErrorOr<json::OrderedValue> {
        // The items are moved out of the closure, hence `mutable`; the work can therefore run only
        // once.
        TRY(manager->set_application_items(args.application_id, display_name, std::move(args.request.items)));
        return json::OrderedValue(nullptr);
    };
    co_return co_await run_blocking_task(texts::task_failed, std::move(work));
}

}  // namespace vantrel::sdk::tray::handlers
