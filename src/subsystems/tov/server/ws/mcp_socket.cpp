/*
 * Relays one request from an "/mcp" connection to a page's socket and writes the page's answer
 * back. handle_mcp_socket registers the connection and reads frames until a signal, a close, an
 * error or the end of the stream; its first text frame goes to handle_request. That stores the
 * sending half of a oneshot in server.bridge_requests under a fresh id, forwards the request and
 * waits on the receiving half. complete_bridge_request takes the sending half out by that id and
 * wakes the waiting side with the answer. The id must therefore be in the map before the page can
 * see it.
 */
#include "subsystems/tov/server/ws/mcp_socket.h"

#include <fmt/format.h>

#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/connection/connection_events.h"
#include "subsystems/tov/server/tov_server.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// The error sits inside "payload", in a message typed as a client response. Callers pass the
// connection id as request_id until a bridge request id exists, so the field does not always name
// a bridge request.
std::string failure_reply(std::string_view error, std::string_view request_id) {
    return json::write(json::Value{{"payload", {{"error", std::string(error)}}},
                                   {"request_id", std::string(request_id)},
                                   {"type", "client/response"}});
}

// Unlike failure_reply, this puts "error" at the top level beside "success", and the message name
// under "action" instead of "type". Code that reads these replies has to know both shapes.
std::string channel_closed_reply(std::string_view request_id) {
    return json::write(json::Value{{"action", "client/response"},
                                   {"error", "client response channel closed"},
                                   {"request_id", std::string(request_id)},
                                   {"success", false}});
}

// The value replied also covers refused and failed requests: the connection stays open and its
// loop goes on reading. With shutdown no reply was sent and the loop must end.
enum class Handled { replied, shutdown };

// Handles the connection's one request; returns `shutdown` when the connection must end.
asio::awaitable<Handled> handle_request(TovServer& server, const std::string& text, const Uuid& conn_id, OutgoingSender& sender,
                                        rt::OneshotReceiver<Shutdown>& shutdown_rx, bool& shutdown_seen,
                                        std::optional<std::string>& pending_request_id) {
    const auto id_text = conn_id.to_string();
    auto request = deserialize_client_bridge_request_text(text);
    if (!request) {
        log::warn(kSocketLog, "MCP_HANDLER: invalid request", {{"error", request.error().message}, {"conn_id", id_text}});
        sender.send(WsMessage::text(failure_reply("invalid client request payload", id_text)));
        co_return Handled::replied;
    }
    // Checked before client_uuid is parsed, so a message with both a wrong type and a bad uuid is
    // answered with the type error.
    if (request->type != "client/request") {
        log::warn(kSocketLog, "MCP_HANDLER: unsupported bridge action", {{"conn_id", id_text}, {"action", request->type}});
        sender.send(WsMessage::text(failure_reply("unsupported bridge action", id_text)));
        co_return Handled::replied;
    }
    auto client = Uuid::parse(request->client_uuid);
    if (!client) {
        log::warn(kSocketLog, "MCP_HANDLER: invalid client uuid",
                  {{"error", client.error().message}, {"conn_id", id_text}, {"client_uuid", request->client_uuid}});
        sender.send(WsMessage::text(failure_reply("invalid client uuid", id_text)));
        co_return Handled::replied;
    }
    auto page = server.clients.senders.get(*client);
    if (!page) {
        log::warn(kSocketLog, "MCP_HANDLER: client websocket not found",
                  {{"conn_id", id_text}, {"client_uuid", request->client_uuid}});
        sender.send(WsMessage::text(failure_reply("client websocket not found", id_text)));
        co_return Handled::replied;
    }
    const auto request_id = Uuid::new_v4().to_string();
    log::info(kSocketLog, "MCP_HANDLER: forwarding request to client",
              {{"conn_id", id_text},
               {"request_id", request_id},
               {"client_uuid", request->client_uuid},
               {"request_action", request->payload.action}});
    auto [answer_tx, answer_rx] = rt::oneshot<ClientBridgeResponse>();
    // Stored before the request is sent. A page that answers at once would otherwise find no
    // entry, and complete_bridge_request would return false and drop the answer.
    server.bridge_requests.insert(request_id, std::move(answer_tx));
    // Gives the caller the id for its own cleanup. It is not reset after an answer, which does no
    // harm because the id is fresh and its entry is already gone.
    pending_request_id = request_id;
    if (!page->send(WsMessage::text(serialize_client_bridge_request(request_id, request->payload)))) {
        // No answer can come for a request that was not queued, so the entry is withdrawn before
        // the failure is reported. From here on the reply carries the bridge request id.
        server.bridge_requests.remove(request_id);
        sender.send(WsMessage::text(failure_reply("failed to forward to client", request_id)));
        co_return Handled::replied;
    }
    log::info(kSocketLog, "MCP_HANDLER: waiting for client response", {{"request_id", request_id}});

    // The shutdown wins over an answer that arrives at the same moment.
    auto result = co_await rt::select(shutdown_rx.async_receive(asio::deferred), answer_rx.async_receive(asio::deferred));
    // Slot 0 belongs to the shutdown receiver, the first argument of select. Only its completion
    // is tested, not its error code or value.
    if (result.template get<0>()) {
        // The signal has now been consumed, so the caller's loop must not wait for it again.
        shutdown_seen = true;
        log::info(kSocketLog, "MCP_HANDLER: shutdown while waiting for client response",
                  {{"conn_id", id_text}, {"request_id", request_id}});
        server.bridge_requests.remove(request_id);
        co_return Handled::shutdown;
    }
    auto& [ec, answer] = *result.template get<1>();
    // The sending half can be destroyed without an answer, as when close_all_connections clears
    // the map. The waiting program then gets an error reply instead of silence.
    if (ec || !answer)
        sender.send(WsMessage::text(channel_closed_reply(request_id)));
    else
        sender.send(WsMessage::text(serialize_client_bridge_response(*answer)));
    co_return Handled::replied;
}

// The returned run outlives `upgrade`, so it captures the server itself by reference; the server
// has to outlive the connection.
SocketAdmission admit(const UpgradeRequest& upgrade) {
    log::info(kSocketLog, "MCP_HANDLER: upgrade requested");
    return SocketRun([&server = upgrade.server](WsStreamPtr ws) { return handle_mcp_socket(server, std::move(ws)); });
}

EndpointTables& tables(TovServer& server) { return server.mcps; }

}  // namespace

const SocketEndpoint kMcpSocket{&admit, &tables};

// Taking the entry out before sending lets one answer through per id: a second answer with the
// same id finds nothing and returns false. For a found entry the result is that of the send.
bool complete_bridge_request(TovServer& server, ClientBridgeResponse response) {
    auto waiting = server.bridge_requests.remove(response.request_id);
    if (!waiting) return false;
    return std::move(*waiting).send(std::move(response));
}

asio::awaitable<void> handle_mcp_socket(TovServer& server, WsStreamPtr ws) {
    auto& connections = server.mcps;
    // Declared ahead of the channels and task handles, so it is destroyed after them: the handler
    // still counts as running while they are released.
    auto counted = connections.count_handler();
    const auto conn_id = Uuid::new_v4();
    const auto id_text = conn_id.to_string();
    auto [sender, outgoing] = rt::unbounded_channel<WsMessage>();
    auto [shutdown_tx, shutdown_rx] = rt::oneshot<Shutdown>();
    bool request_handled = false;
    std::optional<std::string> pending_request_id;
    log::info(kSocketLog, fmt::format("MCP_HANDLER: socket upgraded conn_id={}", id_text));
    auto writer = spawn_writer(ws, std::move(outgoing));
    auto [frames_tx, frames_rx] = make_frame_channel();
    auto reader = spawn_frame_reader(ws, std::move(frames_tx));

    // The table gets a copy of the sender, and the local one stays here for replies. The signal
    // and the writer handle are moved in, so this coroutine can no longer use them itself.
    const bool in_time = connections.add(conn_id, {.sender = sender,
                                                   .signal = std::move(shutdown_tx),
                                                   .writer = std::move(writer),
                                                   .request_tasks = std::make_shared<RequestTasks>()});
    log::info(kSocketLog,
              fmt::format("MCP_HANDLER: registered conn_id={} registry_size={}", id_text, connections.senders.size()));

    // The shutdown receiver is lent to the request handling while it waits for an answer;
    // the loop itself watches it through `events` otherwise.
    auto shutdown_for_events = std::move(shutdown_rx);
    // A connection that registers too late for the shutdown skips the loop and goes straight to
    // the cleanup, without reading a frame.
    bool shutdown_seen = !in_time;
    if (shutdown_seen) log::info(kSocketLog, fmt::format("MCP_HANDLER: forced shutdown conn_id={}", id_text));
    ConnectionEvents<Shutdown> events(std::move(shutdown_for_events), std::move(frames_rx));
    while (!shutdown_seen) {
        auto event = co_await events.next();
        if (std::holds_alternative<SignalEvent<Shutdown>>(event)) {
            log::info(kSocketLog, fmt::format("MCP_HANDLER: forced shutdown conn_id={}", id_text));
            break;
        }
        const auto& frame = std::get<IncomingFrame>(event);
        using K = IncomingFrame::Kind;
        if (frame.kind == K::stream_end) {
            log::info(kSocketLog, fmt::format("MCP_HANDLER: stream ended conn_id={}", id_text));
            break;
        }
        if (frame.kind == K::receive_error) {
            log::warn(kSocketLog, fmt::format("MCP_HANDLER: receive error conn_id={}", id_text));
            break;
        }
        if (frame.kind == K::close) {
            log::info(kSocketLog, fmt::format("MCP_HANDLER: close frame conn_id={}", id_text));
            break;
        }
        if (frame.kind != K::text) continue;  // the WebSocket layer answers pings itself
        log::info(kSocketLog, fmt::format("MCP_HANDLER: request received conn_id={}", id_text));
        // One request per connection. The flag is set before the request is looked at, so a first
        // text frame that fails to parse uses it up as well; later text frames get a log line and
        // no reply.
        if (request_handled) {
            log::warn(kSocketLog, fmt::format("MCP_HANDLER: additional request ignored conn_id={}", id_text));
            continue;
        }
        request_handled = true;
        auto handled = co_await handle_request(server, frame.data, conn_id, sender, events.signal(), shutdown_seen,
                                               pending_request_id);
        if (handled == Handled::shutdown) break;
    }

    connections.remove(conn_id);
    // Matters when the wait ended without an answer being taken. After a delivered answer the
    // entry is already gone and this removes nothing.
    if (pending_request_id) server.bridge_requests.remove(*pending_request_id);
    // Only the reader is stopped here, because the writer's handle went to the table above.
    reader.abort();
    log::info(kSocketLog, fmt::format("MCP_HANDLER: cleanup conn_id={} registry_size={}", id_text, connections.senders.size()));
}

}  // namespace vantrel::tov
