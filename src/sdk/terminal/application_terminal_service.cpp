#include "sdk/terminal/application_terminal_service.h"

namespace vantrel::sdk::terminal {

boost::asio::awaitable<ErrorOr<void>> ApplicationTerminalService::stop_application_terminals(std::string) {
    co_return ErrorOr<void>{};
}

boost::asio::awaitable<void> ApplicationTerminalService::stop_all_terminals() { co_return; }

}  // namespace vantrel::sdk::terminal
