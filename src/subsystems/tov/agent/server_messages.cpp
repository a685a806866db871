#include "subsystems/tov/agent/server_messages.h"

#include "subsystems/tov/agent/protocol_log.h"

namespace vantrel::tov {

namespace asio = boost::asio;

asio::awaitable<ErrorOr<void>> handle_app_server_message(AgentSession& session, std::string line) {
    co_return co_await forward_server_message_to_client(session, std::move(line));
}

asio::awaitable<ErrorOr<void>> forward_server_message_to_client(AgentSession& session, std::string text) {
    log_protocol_message(kSent, kClientPeer, text);
    co_return co_await session.connection->send_text(text);
}

}  // namespace vantrel::tov
