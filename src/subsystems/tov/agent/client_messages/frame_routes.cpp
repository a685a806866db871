/*
 * Looks up a frame's "type" in one table and runs the handler found there, or treats the frame as
 * turn text when no row fits. Request handlers work out a JSON answer and send it to the page.
 * Turn text goes first to a pending approval, then by its classification to the agent program as
 * an interrupt, a passed-through message or input, and ends with a run of the stored approval
 * answers. The same lookup serves bridge_request_of, so recognising a request and handling it
 * follow the same table.
 */
#include "subsystems/tov/agent/client_messages/frame_routes.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/client_messages/api_key_answers.h"
#include "subsystems/tov/agent/client_messages/bridge_requests.h"
#include "subsystems/tov/agent/client_messages/mcp_oauth.h"
#include "subsystems/tov/agent/client_messages/session_control.h"
#include "subsystems/tov/agent/client_messages/turn_requests.h"
#include "subsystems/tov/agent/message_approvals.h"
#include "subsystems/tov/agent/server_messages.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_bridge.h"
#include "subsystems/tov/agent/session/config_bridge.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

using Handled = asio::awaitable<ErrorOr<void>>;

// An error in the answer ends the handler before anything is sent. A bridge/error frame is an
// ordinary value here and does reach the page.
Handled send_answer(AgentSession& session, ErrorOr<json::Value> answer) {
    auto value = CO_TRY(std::move(answer));
    co_return co_await forward_server_message_to_client(session, std::move(value));
}

// The answer is a plain value, so send_answer is not needed: a URL that was rejected or could not
// be opened is told to the page inside the payload and does not fail the handler.
Handled on_mcp_oauth_open(AgentSession& session, const ClientFrame& frame) {
    auto answer = co_await answer_mcp_oauth_open(session.registry->session_dirs, *frame.object(), session.session_folder);
    co_return co_await forward_server_message_to_client(session, std::move(answer));
}

Handled on_api_key_get(AgentSession& session, const ClientFrame&) {
    co_return co_await send_answer(session, answer_api_key_get(session.session_folder));
}

Handled on_api_key_update(AgentSession& session, const ClientFrame& frame) {
    co_return co_await send_answer(session,
                                   answer_api_key_update(session.session_folder, api_key_update_key(*frame.object())));
}

// {"type": "api-key", "key"}: a key handed over as at the login is stored, never taken for turn input.
Handled on_api_key(AgentSession& session, const ClientFrame& frame) {
    const json::Value& message = *frame.object();
    const auto key = message.find("key");
    std::optional<std::string> text_key;
    // A key that is missing or no string stays empty, and the page gets the error frame with the
    // key file untouched.
    if (key != message.end() && key->is_string()) text_key = key->get<std::string>();
    co_return co_await send_answer(session, answer_api_key_update(session.session_folder, text_key));
}

// With no turn running, the page gets an error frame and nothing is written to the agent program.
Handled interrupt_turn(AgentSession& session) {
    if (auto request = build_turn_interrupt_request(session)) co_return co_await session.process->write_message(*request);
    co_return co_await forward_server_message_to_client(session, bridge_error_frame(kNoActiveTurn));
}

// A frame no route takes: then the stored answers are given to what the agent program asks.
Handled on_turn_text(AgentSession& session, const ClientFrame& frame) {
    // The pending approval sees the frame before it is classified; a frame that answers it is used
    // up and does not become input as well.
    auto answered_or = co_await answer_pending_approval(session, frame);
    auto answered = CO_TRY(std::move(answered_or));
    if (!answered) {
        auto turn_text = classify_turn_text(frame);
        ErrorOr<void> handled;
        switch (turn_text.kind) {
        case TurnText::Kind::interrupt:
            handled = co_await interrupt_turn(session);
            break;
        case TurnText::Kind::pass_through:
            handled = co_await session.process->write_message(turn_text.message);
            break;
        case TurnText::Kind::input:
            handled = co_await session.process->write_message(build_turn_input_request(session, frame.text()));
            break;
        }
        // A failed write returns here, so the stored answers are not run after it.
        if (!handled) co_return handled;
    }
    // Reached after an answered approval too: settling one may let the next queued request be
    // shown or answered.
    co_return co_await auto_answer_stored_approval(session);
}

Handled on_login(AgentSession& session, const ClientFrame& frame) {
    // An empty answer means that the login handling did not take the request; the frame is then
    // treated like one without a route. An error ends the handler instead.
    auto answer = CO_TRY(handle_login_request(*session.registry, *frame.object(), session.session_folder));
    if (!answer) co_return co_await on_turn_text(session, frame);
    co_return co_await forward_server_message_to_client(session, std::move(*answer));
}

Handled on_config_get(AgentSession& session, const ClientFrame&) {
    co_return co_await send_answer(session, answer_config_get(session.session_folder));
}

Handled on_config_update(AgentSession& session, const ClientFrame& frame) {
    co_return co_await send_answer(session, answer_config_update(*frame.object(), session.session_folder));
}

// One row of the table: the exact type to match, the kind reported for it and the coroutine that
// handles it.
struct FrameRoute {
    std::string_view type;
    BridgeRequestKind kind;  // as bridge_request_of tells it
    Handled (*handle)(AgentSession&, const ClientFrame&);
    // The text as it came must read as the object, not only its trimmed form.
    bool as_sent = false;
};

// The types are distinct, so the order of the rows does not matter. The login rows carry the kind
// other: bridge_request_of does not tell them from turn text, though handle_client_frame does
// route them. A handler listed here may dereference frame.object() unchecked, because a row can
// match only when the frame is an object with a string "type".
constexpr FrameRoute kFrameRoutes[] = {
    {"bridge/mcp/oauth/open", BridgeRequestKind::mcp_oauth_open, &on_mcp_oauth_open, true},
    {"bridge/openai-api-key/get", BridgeRequestKind::api_key_get, &on_api_key_get},
    {"bridge/openai-api-key/update", BridgeRequestKind::api_key_update, &on_api_key_update},
    {"api-key", BridgeRequestKind::api_key, &on_api_key},
    {"bridge/login/get", BridgeRequestKind::other, &on_login},
    {"bridge/login/start", BridgeRequestKind::other, &on_login},
    {"bridge/login/logout", BridgeRequestKind::other, &on_login},
    {"bridge/config/get", BridgeRequestKind::config, &on_config_get},
    {"bridge/config/update", BridgeRequestKind::config, &on_config_update},
};

const FrameRoute* route_of(const ClientFrame& frame) {
    const std::string_view type = frame.type();
    // Covers text that is not JSON, JSON that is no object, and an object without a usable "type".
    if (type.empty()) return nullptr;
    // The first equal type settles the search. If that row wants the text as sent and the trimming
    // took away more than JSON white space, the result is null, and the frame becomes turn text.
    for (const auto& route : kFrameRoutes)
        if (route.type == type) return route.as_sent && !frame.value_as_sent() ? nullptr : &route;
    return nullptr;
}

}  // namespace

BridgeRequest bridge_request_of(const ClientFrame& frame) {
    const FrameRoute* route = route_of(frame);
    return {route ? route->kind : BridgeRequestKind::other};
}

// The temporary frame may end with this statement, as the result holds just the kind and no view
// into the text.
BridgeRequest bridge_request_of(std::string_view text) { return bridge_request_of(ClientFrame(std::string(text))); }

// The frame is held by reference across suspensions, so the caller must keep it alive until the
// returned awaitable has finished.
asio::awaitable<ErrorOr<void>> handle_client_frame(AgentSession& session, const ClientFrame& frame) {
    if (const FrameRoute* route = route_of(frame)) co_return co_await route->handle(session, frame);
    co_return co_await on_turn_text(session, frame);
}

}  // namespace vantrel::tov
