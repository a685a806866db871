#include "subsystems/tov/agent/message_approvals.h"

namespace vantrel::tov {

namespace asio = boost::asio;

asio::awaitable<ErrorOr<void>> auto_answer_stored_approval(AgentSession&) { co_return ErrorOr<void>{}; }

asio::awaitable<ErrorOr<bool>> answer_pending_approval(AgentSession&, std::string_view) { co_return false; }

}  // namespace vantrel::tov
