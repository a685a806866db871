#include "subsystems/tov/server/ws/close_connections.h"

#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/registry/connection_registry.h"
#include "subsystems/tov/server/ws/ready_socket.h"

namespace vantrel::tov {

void abort_connection_tasks(const Uuid& conn_id) {
    if (auto writer = ws_writer_tasks().remove(conn_id)) writer->abort();
    if (auto tasks = ws_request_tasks().remove(conn_id)) (*tasks)->abort_all();
}

namespace {

void queue_close(std::optional<OutgoingSender> sender) {
    if (sender) sender->send(WsMessage::close());
}

}  // namespace

void close_all_connections() {
    auto& pending = pending_bridge_requests();
    if (auto count = pending.size(); count != 0)
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: clearing {} pending bridge request(s)", count));
    pending.clear();

    auto ws_ids = ws_clients().keys();
    log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing {} websocket connection(s)", ws_ids.size()));
    for (const auto& id : ws_ids) {
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing conn_id={}", id.to_string()));
        if (auto shutdown = ws_shutdown_senders().remove(id)) shutdown->send(Shutdown{});
        abort_connection_tasks(id);
        queue_close(ws_clients().remove(id));
    }

    auto agent_ids = agent_shutdown_senders().keys();
    log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing {} agent websocket connection(s)", agent_ids.size()));
    for (const auto& id : agent_ids) {
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing agent conn_id={}", id.to_string()));
        if (auto shutdown = agent_shutdown_senders().remove(id)) shutdown->send(Shutdown{});
    }

    auto mcp_ids = mcp_clients().keys();
    log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing {} mcp websocket connection(s)", mcp_ids.size()));
    for (const auto& id : mcp_ids) {
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing mcp conn_id={}", id.to_string()));
        // The close frame is queued before the handler is woken: once awake, it lets go of the
        // connection's sender and nothing could be queued any more.
        queue_close(mcp_clients().remove(id));
        if (auto shutdown = mcp_shutdown_senders().remove(id)) shutdown->send(Shutdown{});
    }

    auto ready_ids = ready_waiters_for_shutdown();
    log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing {} ready waiter(s)", ready_ids.size()));
    for (const auto& id : ready_ids) {
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: closing ready waiter conn_id={}", id.to_string()));
        // Both entries are taken before the waiter is woken, which then removes its own; the
        // close frame follows the signal, so the waiter learns of the shutdown before its
        // client can answer the close.
        auto sender = ready_waiters().remove(id);
        if (auto signal = ready_shutdown_senders().remove(id)) signal->send(ReadySignal::server_shutdown);
        queue_close(std::move(sender));
    }
}

}  // namespace vantrel::tov
