#include "subsystems/tov/server/ws/ready_socket.h"

#include <chrono>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "subsystems/tov/server/http/query_string.h"
#include "subsystems/tov/server/http/request_guard.h"
#include "subsystems/tov/server/http/request_input.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/connection/connection_events.h"
#include "subsystems/tov/server/tov_server.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// How long a released waiter's writer may take to deliver what is queued ("on_ready" or
// the close frame) before it is stopped. Well below the host's stop grace.
constexpr std::chrono::milliseconds kFlushLimit{1500};

asio::awaitable<void> flush_then_stop(rt::TaskHandle<void>& writer) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer limit(co_await asio::this_coro::executor, kFlushLimit);
    co_await (writer.join() || limit.async_wait(asio::as_tuple(asio::use_awaitable)));
    writer.abort();
}

SocketAdmission admit(const UpgradeRequest& upgrade) {
    log::info(kSocketLog, "READY_HANDLER: upgrade requested");
    // A local program (no Origin, no Referer) names the server page it will show.
    if (!upgrade.from_browser)
        if (auto fields = read_query_fields(query_of(upgrade.request.target()), {"origin"}))
            if (auto o = fields->find("origin"); o != fields->end()) upgrade.server.origins.add(o->second);
    return SocketRun([&waiters = upgrade.server.ready_waiters](WsStreamPtr ws) {
        return handle_ready_socket(waiters, std::move(ws));
    });
}

EndpointTables& tables(TovServer& server) { return server.ready_waiters; }

}  // namespace

const SocketEndpoint kReadySocket{&admit, &tables};

std::size_t notify_ready_waiters(ConnectionTables<ReadySignal>& waiters) {
    auto ids = waiters.senders.keys();
    log::info(kSocketLog, fmt::format("READY_WAITERS: notifying {} waiter(s)", ids.size()));
    for (const auto& id : ids) {
        // Queued before the waiter is signalled, so the message is in its channel when it wakes.
        if (auto sender = waiters.senders.remove(id)) sender->send(WsMessage::text("on_ready"));
        if (auto signal = waiters.signals.remove(id)) std::move(*signal).send(ReadySignal::notified);
    }
    return ids.size();
}

asio::awaitable<void> handle_ready_socket(ConnectionTables<ReadySignal>& waiters, WsStreamPtr ws) {
    auto counted = waiters.count_handler();
    const auto conn_id = Uuid::new_v4();
    const auto id_text = conn_id.to_string();
    auto [sender, outgoing] = rt::unbounded_channel<WsMessage>();
    auto [signal_tx, signal_rx] = rt::oneshot<ReadySignal>();
    log::info(kSocketLog, fmt::format("READY_HANDLER: socket upgraded conn_id={}", id_text));
    auto writer = spawn_writer(ws, std::move(outgoing));
    auto [frames_tx, frames_rx] = make_frame_channel();
    auto reader = spawn_frame_reader(ws, std::move(frames_tx));

    const bool in_time = waiters.add(conn_id, {.sender = sender, .signal = std::move(signal_tx)});
    log::info(kSocketLog, fmt::format("READY_HANDLER: registered conn_id={} waiters={}", id_text, waiters.senders.size()));

    std::string_view reason;
    ConnectionEvents<ReadySignal> events(std::move(signal_rx), std::move(frames_rx));
    if (!in_time) {
        // Registered after the shutdown looked at the waiters: released at once, with the
        // close frame the shutdown would have queued.
        log::info(kSocketLog, fmt::format("READY_HANDLER: server shutdown conn_id={}", id_text));
        reason = "server_shutdown";
        sender.send(WsMessage::close());
    }
    while (reason.empty()) {
        auto event = co_await events.next();
        if (auto* signal = std::get_if<SignalEvent<ReadySignal>>(&event)) {
            if (!signal->value) {
                log::warn(kSocketLog, fmt::format("READY_HANDLER: shutdown channel dropped conn_id={}", id_text));
                reason = "shutdown_channel_dropped";
            } else if (*signal->value == ReadySignal::notified) {
                log::info(kSocketLog, fmt::format("READY_HANDLER: notified conn_id={}", id_text));
                reason = "notified";
            } else {
                log::info(kSocketLog, fmt::format("READY_HANDLER: server shutdown conn_id={}", id_text));
                reason = "server_shutdown";
            }
            break;
        }
        const auto& frame = std::get<IncomingFrame>(event);
        switch (frame.kind) {
            case IncomingFrame::Kind::close:
                log::info(kSocketLog, fmt::format("READY_HANDLER: close frame conn_id={}", id_text));
                reason = "client_closed";
                break;
            case IncomingFrame::Kind::receive_error:
                log::warn(kSocketLog, fmt::format("READY_HANDLER: receive error conn_id={}", id_text));
                reason = "receive_error";
                break;
            case IncomingFrame::Kind::stream_end:
                reason = "stream_end";
                break;
            default:
                break;  // text, binary, ping and pong change nothing
        }
    }

    waiters.remove(conn_id);
    log::info(kSocketLog, fmt::format("READY_HANDLER: cleanup conn_id={} reason={} waiters={}", id_text, reason,
                                      waiters.senders.size()));
    // Let the writer deliver "on_ready" or the close frame: with every sender gone its channel
    // ends once the queue is written.
    { auto released = std::move(sender); }
    if (reason == "notified" || reason == "server_shutdown")
        co_await flush_then_stop(writer);
    writer.abort();
    reader.abort();
}

}  // namespace vantrel::tov
