#include <fmt/format.h>

#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/handlers.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal::handlers {

// The write waits on the runtime, not on a thread of the blocking pool (see TerminalSession).
boost::asio::awaitable<dispatch::Reply> write(dispatch::CommandCall call, WriteCommand args) {
    const auto service = CO_TRY(call.service<ApplicationTerminalService>("ApplicationTerminalService"));
    auto session = CO_TRY(service->check_terminal_owner(args.application_id, args.terminal_id));
    auto written = co_await session->write(std::string(args.data.begin(), args.data.end()));
    if (!written) co_return make_error(fmt::format(fmt::runtime(texts::write_failed), written.error().message));
    co_return nullptr;
}

}  // namespace vantrel::sdk::terminal::handlers
