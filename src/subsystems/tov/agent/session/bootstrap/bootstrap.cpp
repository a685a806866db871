#include "subsystems/tov/agent/session/bootstrap/bootstrap.h"

#include "subsystems/tov/agent/server_messages.h"
#include "subsystems/tov/agent/session/bootstrap/bootstrap_requests.h"
#include "subsystems/tov/agent/session/bootstrap/chatgpt_validation.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/session/bootstrap/login_exchange.h"
#include "subsystems/tov/agent/session/bootstrap/thread_start.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// A stored ChatGPT login is checked; every other login, and a ChatGPT login not yet made, is
// started anew.
asio::awaitable<ErrorOr<void>> settle_login(AgentSession& session) {
    auto selector = read_login_selector(session.session_folder);
    if (!selector || !*selector) co_return make_error(std::string(kLoginProviderNotSelected));
    const std::string provider = std::move(**selector);
    if (provider == kChatgptSelector) {
        const bool active = CO_TRY(chatgpt_login_active(session.session_folder));
        if (active) co_return co_await validate_stored_chatgpt_login(session);
    }
    co_return co_await run_login_exchange(session, provider);
}

}  // namespace

asio::awaitable<ErrorOr<std::string>> bootstrap_app_server(AgentSession& session) {
    // The answer to "initialize" is not awaited: it is handled and dropped like any other message.
    auto introduced = co_await session.process->write_message(initialize_request());
    CO_TRY(std::move(introduced));
    auto confirmed = co_await session.process->write_message(initialized_notification());
    CO_TRY(std::move(confirmed));

    auto login = co_await settle_login(session);
    CO_TRY(std::move(login));
    json::Value ready{{"payload", {{"ready", true}}}, {"type", "bridge/login/ready"}};
    auto sent = co_await forward_server_message_to_client(session, std::move(ready));
    CO_TRY(std::move(sent));

    co_return co_await request_thread(session);
}

}  // namespace vantrel::tov
