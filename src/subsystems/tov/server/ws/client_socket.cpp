#include "subsystems/tov/server/ws/client_socket.h"

#include <memory>
#include <optional>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/models/bridge.h"
#include "subsystems/tov/connection/socket_writer.h"
#include "subsystems/tov/server/ws/mcp_socket.h"
#include "subsystems/tov/server/ws/ready_socket.h"
#include "subsystems/tov/server/tov_server.h"
#include "subsystems/tov/server/ws/request_operations.h"

namespace vantrel::tov {

namespace asio = boost::asio;

std::string ws_reply(const json::Value& value, std::string_view id) {
    return fmt::format("{{\"value\":{},\"id\":{}}}", json::write(value), json::write(json::Value(std::string(id))));
}

std::string ws_error_reply(std::string_view error, std::string_view id) {
    return ws_reply(json::Value{{"error", std::string(error)}}, id);
}

namespace {

constexpr std::string_view kInvalidPayloadReply = R"({"id":"","value":{"error":"Invalid websocket payload"}})";

std::string reply_text(const ErrorOr<json::Value>& outcome, std::string_view id) {
    return outcome ? ws_reply(*outcome, id) : ws_error_reply(outcome.error().message, id);
}

// Handles one text frame; the reply the loop writes itself, when the frame is answered at once.
std::optional<std::string> handle_text_frame(TovServer& server, const std::string& text, const Uuid& conn_id,
                                             const std::string& id_text, const OutgoingSender& sender,
                                             const rt::Strand& strand) {
    if (auto response = deserialize_client_bridge_response(text); response && response->type == "client/response") {
        log::info(kSocketLog, "WS_HANDLER: client bridge response received", {{"request_id", response->request_id}});
        if (!complete_bridge_request(server, std::move(*response)))
            log::warn(kSocketLog, "WS_HANDLER: bridge response had no pending request");
        return std::nullopt;
    }
    auto envelope = deserialize_ws_envelope(text);
    if (!envelope) {
        log::warn(kSocketLog, fmt::format("WS_HANDLER: invalid payload conn_id={}", id_text));
        log::warn(kSocketLog, fmt::format("ws invalid payload: conn_id={}", id_text));
        return std::string(kInvalidPayloadReply);
    }
    log::info(kSocketLog, fmt::format("WS_HANDLER: text conn_id={} id={}", id_text, envelope->id));
    log::debug(kSocketLog, fmt::format("ws text: conn_id={} id={}", id_text, envelope->id));
    // A request that needs no waiting is answered here, in frame order: it cannot outlive the
    // connection, and needs no task of its own.
    if (auto outcome = ws_operation_at_once(server, envelope->request, conn_id)) return reply_text(*outcome, envelope->id);
    // Without its entry the connection is being cleaned up: the request must not outlive it.
    auto tasks = server.clients.request_tasks.get(conn_id);
    if (!tasks) return std::nullopt;
    (*tasks)->spawn(strand, dispatch_ws_request(server, std::move(envelope->id), std::move(envelope->request), sender,
                                                conn_id));
    return std::nullopt;
}

// Shuts the connection's writer down when the shutdown fires, or when its sender is dropped
// unfired at the connection's cleanup: either way the connection's running read and write end.
asio::awaitable<void> shut_down_on_signal(ShutdownReceiver shutdown, std::shared_ptr<SocketWriter> writer) {
    auto [ec, value] = co_await shutdown.async_receive(asio::as_tuple(asio::use_awaitable));
    if (ec == asio::error::operation_aborted) co_return;
    writer->shut_down();
}

SocketAdmission admit(const UpgradeRequest& upgrade) {
    log::info(kSocketLog, "WS_HANDLER: upgrade requested");
    return SocketRun([&server = upgrade.server](WsStreamPtr ws) { return handle_ws_socket(server, std::move(ws)); });
}

EndpointTables& tables(TovServer& server) { return server.clients; }

}  // namespace

const SocketEndpoint kClientSocket{&admit, &tables};

asio::awaitable<void> dispatch_ws_request(TovServer& server, std::string id, WsRequest request,
                                          OutgoingSender sender, Uuid conn_id) {
    auto outcome = co_await run_ws_operation(server, std::move(request), conn_id);
    sender.send(WsMessage::text(reply_text(outcome, id)));
}

asio::awaitable<void> handle_ws_socket(TovServer& server, WsStreamPtr ws) {
    auto& connections = server.clients;
    auto counted = connections.count_handler();
    const auto conn_id = Uuid::new_v4();
    const auto id_text = conn_id.to_string();
    auto [sender, outgoing] = rt::unbounded_channel<WsMessage>();
    auto [shutdown_tx, shutdown_rx] = rt::oneshot<Shutdown>();
    log::info(kSocketLog, fmt::format("WS_HANDLER: socket upgraded conn_id={}", id_text));
    log::info(kSocketLog, fmt::format("ws connect: conn_id={}", id_text));

    // The loop writes its own replies; what others queue for the socket goes through the writer
    // too, by its forwarding task. The shutdown ends the socket's reads and writes, so the reader
    // reports the end and the loop, waiting for frames only, wakes up.
    const auto strand = rt::strand_of(ws->get_executor());
    auto writer = std::make_shared<SocketWriter>(ws, std::move(outgoing));
    auto [frames_tx, frames_rx] = make_frame_channel();
    auto reader = spawn_frame_reader(ws, std::move(frames_tx));
    auto watcher = rt::spawn_on(strand, shut_down_on_signal(std::move(shutdown_rx), writer));

    // A connection that registers after the shutdown looked at the connections ends at once.
    bool forced = !connections.add(conn_id, {.sender = sender,
                                             .signal = std::move(shutdown_tx),
                                             .writer = std::nullopt,
                                             .request_tasks = std::make_shared<RequestTasks>()});
    auto registry_size = connections.senders.size();
    log::info(kSocketLog, fmt::format("WS_HANDLER: registered conn_id={} registry_size={}", id_text, registry_size));
    log::info(kSocketLog, fmt::format("ws registered: conn_id={} registry_size={}", id_text, registry_size));
    sender.send(WsMessage::text(json::write(json::Value{{"type", "init"}, {"uuid", id_text}})));
    // Whatever was queued since the registration, then the init message, before any reply.
    if (!forced) {
        co_await writer->write_queued();
        rt::spawn_on(strand, SocketWriter::forward(writer));
    }

    while (!forced) {
        // Frames queued already are taken without a wait.
        auto next = frames_rx.try_receive();
        if (!next) {
            auto [ec, frame] = co_await frames_rx.async_receive(asio::as_tuple(asio::use_awaitable));
            next = ec ? IncomingFrame{IncomingFrame::Kind::stream_end, {}} : std::move(*frame);
        }
        // The shutdown goes before whatever frame came with it.
        if (writer->is_shut_down()) {
            forced = true;
            break;
        }
        auto& frame = *next;
        using K = IncomingFrame::Kind;
        if (frame.kind == K::text) {
            if (auto reply = handle_text_frame(server, frame.data, conn_id, id_text, sender, strand)) {
                // Named first: g++ 12 destroys an aggregate temporary inside a co_await expression twice.
                auto message = WsMessage::text(std::move(*reply));
                co_await writer->write(std::move(message));
            }
            continue;
        }
        if (frame.kind == K::binary) {
            log::debug(kSocketLog, fmt::format("ws other frame: conn_id={}", id_text));
            continue;
        }
        if (frame.kind == K::ping) {
            log::debug(kSocketLog, fmt::format("ws ping: conn_id={}", id_text));
            continue;
        }
        if (frame.kind == K::pong) {
            log::debug(kSocketLog, fmt::format("ws pong: conn_id={}", id_text));
            continue;
        }
        if (frame.kind == K::close) {
            log::info(kSocketLog, fmt::format("WS_HANDLER: close frame conn_id={}", id_text));
            log::info(kSocketLog, fmt::format("ws close frame: conn_id={}", id_text));
        } else if (frame.kind == K::receive_error) {
            log::warn(kSocketLog, fmt::format("WS_HANDLER: receive error conn_id={}", id_text));
            log::warn(kSocketLog, fmt::format("ws receive error: conn_id={}", id_text));
        } else {
            log::info(kSocketLog, fmt::format("ws stream ended: conn_id={}", id_text));
        }
        break;
    }
    if (forced) {
        log::info(kSocketLog, fmt::format("WS_HANDLER: forced shutdown conn_id={}", id_text));
        log::info(kSocketLog, fmt::format("ws forced shutdown: conn_id={}", id_text));
    }

    connections.remove(conn_id);
    // The writer lets go of the outgoing channel and the socket, which closes once the reader and
    // the forwarding task are gone.
    writer->shut_down();
    watcher.abort();
    reader.abort();
    registry_size = connections.senders.size();
    log::info(kSocketLog, fmt::format("WS_HANDLER: cleanup conn_id={} registry_size={}", id_text, registry_size));
    log::info(kSocketLog, fmt::format("ws cleanup: conn_id={} registry_size={}", id_text, registry_size));
}

}  // namespace vantrel::tov
