/*
 * Resolves both services, awaits the reveal and answers null, or passes on the first error.
 */
#include "bin/vantrel/boot/boot_commands.h"
#include "bin/vantrel/boot/commands/handlers.h"
#include "bin/vantrel/boot/commands/services.h"

namespace vantrel::boot::handlers {

// Takes the call by value, since a reference could dangle once the coroutine suspends.
boost::asio::awaitable<dispatch::Reply> main_ready(dispatch::CommandCall call) {
    // Held for the whole reveal, which suspends.
    auto app = CO_TRY(host_application(call));
    auto coordinator = CO_TRY(boot_coordinator(call));
    auto revealed = co_await boot::main_ready(coordinator.get(), app.get(), call.window());
    CO_TRY(std::move(revealed));
    co_return json::Value(nullptr);
}

}  // namespace vantrel::boot::handlers
