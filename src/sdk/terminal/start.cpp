/*
 * Handles the start command: it looks up both services, runs the service's start as a blocking
 * task and replies with the new terminal's id, for example {"id": 7}. An error at one step ends
 * the command there.
 */
#include <functional>

#include "packages/registry/application_package_registry.h"
#include "sdk/blocking_task.h"
#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/handlers.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal::handlers {

boost::asio::awaitable<dispatch::Reply> start(dispatch::CommandCall call, StartCommand args) {
    const auto registry = CO_TRY(call.service<packages::ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    const auto service = CO_TRY(call.service<ApplicationTerminalService>("ApplicationTerminalService"));
    // The arguments are moved into the task, so args must not be read after this.
    std::function<ErrorOr<std::uint64_t>()> work = [registry, service, args = std::move(args)] {
        return service->start(*registry, args.application_id, args.request);
    };
    auto id_or = co_await run_blocking_task(texts::start_task_failed, std::move(work));
    auto id = CO_TRY(std::move(id_or));
    co_return json::OrderedValue{{"id", id}};
}

}  // namespace vantrel::sdk::terminal::handlers
