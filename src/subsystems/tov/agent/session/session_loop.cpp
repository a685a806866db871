#include "subsystems/tov/agent/session/session_loop.h"

namespace vantrel::tov {

boost::asio::awaitable<ErrorOr<void>> run_agent_session_loop(AgentSession&) {
    co_return make_error("codex-app-server exited and closed stdout");
}

}  // namespace vantrel::tov
