#include "subsystems/tov/agent/session/bootstrap/bootstrap.h"

namespace vantrel::tov {

boost::asio::awaitable<ErrorOr<std::string>> bootstrap_app_server(AgentSession&) {
    co_return make_error("codex-app-server exited during bootstrap");
}

}  // namespace vantrel::tov
