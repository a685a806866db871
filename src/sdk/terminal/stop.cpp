/*
 * Handles the stop command: the ownership check comes first, so a terminal the named application
 * does not own is never asked to stop; the reply is null once the stop has succeeded.
 */
#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/handlers.h"

namespace vantrel::sdk::terminal::handlers {

boost::asio::awaitable<dispatch::Reply> stop(dispatch::CommandCall call, StopCommand args) {
    const auto service = CO_TRY(call.service<ApplicationTerminalService>("ApplicationTerminalService"));
    auto session = CO_TRY(service->check_terminal_owner(args.application_id, args.terminal_id));
    auto stopped = co_await service->stop(std::move(session));
    CO_TRY(std::move(stopped));
    co_return nullptr;
}

}  // namespace vantrel::sdk::terminal::handlers
