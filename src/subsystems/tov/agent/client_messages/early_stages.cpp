/*
 * Tries a text against the requests the session answers itself and sends the answer to the page.
 * answer_of picks the answer and sends nothing; answer_bridge_request does the sending and turns
 * the outcome into true, false or an error. An empty optional travels between them as the sign
 * that the text belongs to no stage, so the caller can still use it.
 */
#include "subsystems/tov/agent/client_messages/early_stages.h"

#include <optional>
#include <string>

#include "subsystems/tov/agent/client_messages/api_key_answers.h"
#include "subsystems/tov/agent/client_messages/bridge_requests.h"
#include "subsystems/tov/agent/client_messages/mcp_oauth.h"
#include "subsystems/tov/agent/server_messages.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_bridge.h"
#include "subsystems/tov/agent/session/config_bridge.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// The answer of a request of the session's own, none when the text is none of them.
asio::awaitable<ErrorOr<std::optional<json::Value>>> answer_of(AgentSession& session, std::string_view text) {
    auto request = bridge_request_of(text);
    const auto& folder = session.session_folder;
    switch (request.kind) {
    case BridgeRequestKind::mcp_oauth_open:
        co_return co_await answer_mcp_oauth_open(std::move(request.message), folder);
    case BridgeRequestKind::api_key_get:
        co_return CO_TRY(answer_api_key_get(folder));
    case BridgeRequestKind::api_key_update:
        co_return CO_TRY(answer_api_key_update(folder, api_key_update_key(request.message)));
    case BridgeRequestKind::api_key: {
        const auto key = request.message.find("key");
        std::optional<std::string> text_key;
        // A missing or non-string key leaves text_key empty, which answer_api_key_update answers
        // with its error frame and without writing.
        if (key != request.message.end() && key->is_string()) text_key = key->get<std::string>();
        co_return CO_TRY(answer_api_key_update(folder, text_key));
    }
    // Configuration leaves the switch too, so that the login handler looks at the text before the
    // configuration is answered.
    case BridgeRequestKind::config:
    case BridgeRequestKind::other:
        break;
    }
    if (auto login = CO_TRY(handle_login_bridge_message(text, folder))) co_return std::move(login);
    // Neither login nor configuration: the empty optional, not an error, leaves the text to the
    // caller.
    if (request.kind != BridgeRequestKind::config) co_return std::nullopt;
    // The config kind covers two types, "bridge/config/get" and "bridge/config/update", so what is
    // not the get is taken as the update.
    if (request.message["type"] == "bridge/config/get") co_return CO_TRY(answer_config_get(folder));
    co_return CO_TRY(answer_config_update(request.message, folder));
}

}  // namespace

asio::awaitable<ErrorOr<bool>> answer_bridge_request(AgentSession& session, std::string_view text) {
    auto answer = co_await answer_of(session, text);
    if (!answer) co_return make_error(std::move(answer.error()));
    // Nothing has been sent to the page at this point.
    if (!*answer) co_return false;
    // The first star opens the ErrorOr and the second the optional; both were checked above.
    auto sent = co_await forward_server_message_to_client(session, std::move(**answer));
    if (!sent) co_return make_error(std::move(sent.error()));
    co_return true;
}

}  // namespace vantrel::tov
