/*
 * Admits an "/agent" upgrade and runs its session. Admission turns the query and headers into a
 * context or an HTTP refusal, before any socket exists. The session then registers under a fresh
 * connection id, runs until it ends or its shutdown signal fires, and removes its entries. The
 * page's id and the agent's connection id are separate: the first ties the session to a "/ws"
 * client, the second keys the table.
 */
#include "subsystems/tov/server/ws/agent_socket.h"

#include <fmt/format.h>

#include "base/text/utf8.h"
#include "subsystems/tov/server/http/query_string.h"
#include "subsystems/tov/server/http/request_input.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/connection/cookies.h"
#include "subsystems/tov/server/tov_server.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

SocketAdmission admit(const UpgradeRequest& upgrade) {
    auto admitted = admit_agent_request(upgrade.server.clients, query_of(upgrade.request.target()),
                                        upgrade.request.base());
    if (auto* refusal = std::get_if<AgentRefusal>(&admitted))
        return text_response(static_cast<boost::beast::http::status>(refusal->status), std::move(refusal->body));
    // The server is captured by reference and must outlive the session. The context is moved out
    // on the call, so this function object can serve one socket only. The coroutine takes its own
    // context and state by value and does not lean on the captures.
    return SocketRun([&server = upgrade.server, context = std::get<AgentRequestContext>(std::move(admitted)),
                      state = upgrade.state](WsStreamPtr ws) mutable {
        return handle_agent_socket(server, std::move(ws), std::move(context), state);
    });
}

EndpointTables& tables(TovServer& server) { return server.agents; }

}  // namespace

const SocketEndpoint kAgentSocket{&admit, &tables};

// One bad byte drops the whole value: "a", tab, "b" is kept, while a value holding byte 127 or any
// byte of a UTF-8 multibyte character counts as absent.
std::optional<std::string> header_value_text(const boost::beast::http::fields& headers, std::string_view name) {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    std::string_view value = it->value();
    for (unsigned char c : value)
        if (!(c == '\t' || (c >= 32 && c <= 126))) return std::nullopt;
    // Trimming serves the test alone; the value returned keeps its outer spaces.
    if (text::trim_ascii(value).empty()) return std::nullopt;
    return std::string(value);
}

// A missing or malformed id is refused with 400, a well-formed id that no connected page holds
// with 401.
std::variant<AgentRefusal, AgentRequestContext> admit_agent_request(const ConnectionTables<Shutdown>& clients,
                                                                    std::string_view query,
                                                                    const boost::beast::http::fields& headers) {
    auto fields = read_query_fields(query, {"uuid"});
    if (!fields) return AgentRefusal{400, "Failed to deserialize query string: " + fields.error().message};
    auto uuid_text = fields->find("uuid");
    if (uuid_text == fields->end())
        return AgentRefusal{400, "Failed to deserialize query string: missing field `uuid`"};
    auto uuid = Uuid::parse(uuid_text->second);
    if (!uuid)
        return AgentRefusal{400, "Failed to deserialize query string: UUID parsing failed: " + uuid.error().message};

    log::info(kSocketLog, "AGENT_HANDLER: upgrade requested");
    if (!clients.senders.contains(*uuid)) {
        log::warn(kSocketLog, "AGENT_HANDLER: refused connection; uuid not found in registry",
                  {{"uuid", uuid->to_string()}});
        return AgentRefusal{401, "missing or unknown websocket uuid"};
    }
    AgentRequestContext context;
    // Neither header is required: one that is missing or unusable leaves its field unset and the
    // request is still admitted.
    if (auto origin = header_value_text(headers, "origin")) context.server_url = server_url_from_origin(*origin);
    if (auto cookie = header_value_text(headers, "cookie")) context.cookie = session_cookie_from_header(*cookie);
    context.client_uuid = uuid->to_string();
    return context;
}

asio::awaitable<void> handle_agent_socket(TovServer& server, WsStreamPtr ws, AgentRequestContext context,
                                          AgentAppState state) {
    auto& connections = server.agents;
    // Taken before the id is made and held until the coroutine ends, so the handler still counts
    // while its entries are being removed.
    auto counted = connections.count_handler();
    const auto conn_id = Uuid::new_v4();
    const auto id_text = conn_id.to_string();
    auto [shutdown_tx, shutdown_rx] = rt::oneshot<Shutdown>();
    // Registered after the shutdown looked at the connections: the signal's sender is dropped,
    // which ends the session at once.
    if (!connections.add(conn_id, {.signal = std::move(shutdown_tx)})) connections.remove(conn_id);
    context.agent_uuid = id_text;
    log::info(kSocketLog, fmt::format("AGENT_HANDLER: socket upgraded conn_id={}", id_text));
    log::info(kSocketLog, "AGENT_HANDLER: request context resolved",
              {{"conn_id", id_text},
               {"client_uuid", context.client_uuid.value_or("")},
               {"agent_uuid", id_text},
               {"server_url", context.server_url.value_or("")}});
    // Copied now because the context is moved into the session on the next statement, and the
    // cleanup below needs the id.
    auto client_uuid = context.client_uuid;
    auto outcome = co_await start_agent_session(std::move(context), ws, std::move(state), server.agent,
                                             std::move(shutdown_rx));
    // Keyed by the page's id, not by conn_id, and done for a failed session as well as a finished
    // one.
    if (client_uuid) server.agent.session_dirs.remove(*client_uuid);
    if (!outcome) {
        // The log gets the whole error chain, the page only the top message.
        log::error(kSocketLog, "agent websocket session failed",
                   {{"error", outcome.error().chain()}, {"conn_id", id_text}});
        auto frame = json::write(json::Value{{"payload", {{"message", outcome.error().message}}}, {"type", "bridge/error"}});
        ws->text(true);
        // The buffer does not own its bytes, so the named string has to live until the write
        // completes. A failed write comes back as a value instead of an exception, so a page that
        // has already gone does not keep the removal below from running.
        co_await ws->async_write(asio::buffer(frame), asio::as_tuple(asio::use_awaitable));
    }
    connections.remove(conn_id);
}

}  // namespace vantrel::tov
