/*
 * Takes one line from the agent program, logs it and passes it to the page, changing or adding
 * frames on the way. Approval requests go through registration, which may hold them back; other
 * messages are forwarded as parsed. An account status frame is sent before the message it is
 * derived from, an MCP status frame after it. The session's turn and approval state is updated
 * last, so a failed send returns before that update.
 */
#include "subsystems/tov/agent/server_messages.h"

#include <optional>
#include <utility>

#include "base/json/node.h"
#include "base/json/value.h"
#include "base/log/log.h"
#include "subsystems/tov/agent/message_approvals/approval_request.h"
#include "subsystems/tov/agent/message_approvals/json_members.h"
#include "subsystems/tov/agent/message_approvals/registration.h"
#include "subsystems/tov/agent/protocol_log.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

constexpr log::Category kServerMessagesLog{"vantrel::tov::agent::server_messages"};

// The id of the start-up exchange's "account/read", whose answer describes the account.
constexpr std::int64_t kAccountReadId = 3;

// A missing member becomes null, so the derived frames have the same keys whatever the message
// left out.
json::Value copied_or_null(const json::Value& value, const char* pointer) {
    const json::Value* found = value_at(value, pointer);
    return found != nullptr ? *found : json::Value(nullptr);
}

json::Value auth_status_frame(json::Value auth_mode, json::Value email, json::Value plan_type,
                              json::Value requires_openai_auth) {
    return json::Value{{"authMode", std::move(auth_mode)},
                       {"email", std::move(email)},
                       {"planType", std::move(plan_type)},
                       {"requiresOpenaiAuth", std::move(requires_openai_auth)},
                       {"type", "bridge/auth-status"}};
}

// "bridge/auth-status" for the answer to "account/read" and for "account/updated".
std::optional<json::Value> auth_status(const json::Value& message, const std::string& method) {
    if (!message.is_object()) return std::nullopt;
    const auto id = message.find("id");
    // A message with id 3 is settled in this branch and never reaches the "account/updated" test
    // below.
    if (id != message.end() && json_int64(*id) == kAccountReadId) {
        const json::Value* account = value_at(message, "/result/account");
        // An answer without /result/account, such as an error answer, gives no status frame.
        if (account == nullptr) return std::nullopt;
        return auth_status_frame(copied_or_null(*account, "/type"), copied_or_null(*account, "/email"),
                                 copied_or_null(*account, "/planType"),
                                 copied_or_null(message, "/result/requiresOpenaiAuth"));
    }
    // An update fills in only authMode and planType; email and requiresOpenaiAuth are sent as null
    // whatever the params hold.
    if (method == "account/updated" && message.contains("params"))
        return auth_status_frame(copied_or_null(message, "/params/authMode"), nullptr,
                                 copied_or_null(message, "/params/planType"), nullptr);
    return std::nullopt;
}

json::Value mcp_server_status(const json::Value& message) {
    const json::Value name = text_at(message, "/params/name").value_or("unknown");
    const json::Value status = text_at(message, "/params/status").value_or("unknown");
    json::Value error = copied_or_null(message, "/params/error");
    // Logging has to come before the frame is built, because `error` is moved into the frame.
    log::info(kServerMessagesLog, "mcp startup status",
              {{"mcp_server", name.get_ref<const std::string&>()},
               {"status", status.get_ref<const std::string&>()},
               {"error", json::write(error)}});
    return json::Value{{"error", std::move(error)}, {"name", name}, {"status", status},
                       {"type", "bridge/mcp-server-status"}};
}

// Accepts both places a turn id can stand in; params.turnId wins over params.turn.id when both are
// texts.
std::optional<std::string> turn_id_of(const json::Value& message) {
    if (auto id = text_at(message, "/params/turnId")) return id;
    return text_at(message, "/params/turn/id");
}

// The session's approval and turn state after a forwarded notification.
void follow_notification(AgentSession& session, const std::string& method, const json::Value& message) {
    if (method == "serverRequest/resolved") {
        const json::Value* request_id = value_at(message, "/params/requestId");
        // Only the approval with the same request id is cleared. A notice about another request,
        // or one without an id, leaves the pending approval in place.
        if (request_id != nullptr && session.pending_command_approval &&
            json_int64(*request_id) == session.pending_command_approval->request_id)
            session.pending_command_approval.reset();
    } else if (method == "turn/started") {
        // A start without a turn id empties the current turn instead of keeping the previous one.
        session.current_turn_id = turn_id_of(message);
    } else if (method == "turn/completed") {
        const auto turn = turn_id_of(message);
        // A completion that names no turn clears whichever is current. One that names a different
        // turn is ignored: with "b" current, a late completion of "a" leaves "b" in place.
        if (!turn || turn == session.current_turn_id) session.current_turn_id.reset();
    }
}

// Logs a message about to go to the page, summarised from the value, and gives its text.
std::string logged_for_sending(const json::Value& message) {
    summarize_protocol_message(kSent, kClientPeer, message);
    return json::write(message);
}

}  // namespace

asio::awaitable<ErrorOr<void>> handle_app_server_message(AgentSession& session, std::string line) {
    auto parsed = json::parse(line);
    // A line that is not JSON still reaches the page, unchanged, but derives no frames and touches
    // no session state.
    if (!parsed) {
        log_protocol_message(kReceived, kAppServerPeer, line);
        co_return co_await forward_server_message_to_client(session, std::move(line));
    }
    json::Value message = parsed->to_value();
    summarize_protocol_message(kReceived, kAppServerPeer, message);
    // Copied out now because `message` is moved from below, while the method is still needed after
    // the send.
    const std::string method = text_at(message, "/method").value_or("");

    std::optional<json::Value> to_forward;
    if (auto request = recognize_approval_request(message)) {
        to_forward =
            register_approval_request(session, approval_record(*request, std::move(message), session.stored_answers));
    } else {
        // Must run before `message` is moved into to_forward, since the frame is derived from it.
        if (auto frame = auth_status(message, method)) {
            auto sent = co_await forward_server_message_to_client(session, std::move(*frame));
            CO_TRY(std::move(sent));
        }
        to_forward = std::move(message);
    }
    // Empty when registration gave nothing to send now; the line is then finished.
    if (!to_forward) co_return ErrorOr<void>{};
    auto sent = co_await session.connection->send_text(logged_for_sending(*to_forward));
    CO_TRY(std::move(sent));

    if (method == "mcpServer/startupStatus/updated") {
        auto status = co_await forward_server_message_to_client(session, mcp_server_status(*to_forward));
        CO_TRY(std::move(status));
    }
    // Reads *to_forward, because `message` has been moved from by this point.
    follow_notification(session, method, *to_forward);
    co_return ErrorOr<void>{};
}

asio::awaitable<ErrorOr<void>> forward_server_message_to_client(AgentSession& session, std::string text) {
    log_protocol_message(kSent, kClientPeer, text);
    co_return co_await session.connection->send_text(text);
}

asio::awaitable<ErrorOr<void>> forward_server_message_to_client(AgentSession& session, json::Value message) {
    // The temporary text lives until the whole co_await expression ends, so it outlasts the
    // suspended send.
    co_return co_await session.connection->send_text(logged_for_sending(message));
}

}  // namespace vantrel::tov
