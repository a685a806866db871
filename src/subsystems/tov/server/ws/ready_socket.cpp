#include "subsystems/tov/server/ws/ready_socket.h"

#include <chrono>
#include <mutex>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/connection/connection_events.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// How long a released waiter's writer may take to deliver what is queued ("on_ready" or
// the close frame) before it is stopped. Well below the host's stop grace.
constexpr std::chrono::milliseconds kFlushLimit{1500};

// Registration and the shutdown's snapshot exclude each other, so every waiter is either in
// the snapshot (the shutdown closes it) or knows that it came too late (it closes itself).
struct Registration {
    std::mutex mutex;
    bool snapshot_taken = false;
};

Registration& registration() {
    static Registration instance;
    return instance;
}

// False when the shutdown's snapshot was taken before this waiter was registered.
bool register_waiter(const Uuid& id, const OutgoingSender& sender, ReadySignalSender signal) {
    std::lock_guard lock(registration().mutex);
    ready_waiters().insert(id, sender);
    ready_shutdown_senders().insert(id, std::move(signal));
    return !registration().snapshot_taken;
}

asio::awaitable<void> flush_then_stop(rt::TaskHandle<void>& writer) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer limit(co_await asio::this_coro::executor, kFlushLimit);
    co_await (writer.join() || limit.async_wait(asio::as_tuple(asio::use_awaitable)));
    writer.abort();
}

}  // namespace

std::size_t notify_ready_waiters() {
    auto ids = ready_waiters().keys();
    log::info(kSocketLog, fmt::format("READY_WAITERS: notifying {} waiter(s)", ids.size()));
    for (const auto& id : ids) {
        // Queued before the waiter is signalled, so the message is in its channel when it wakes.
        if (auto sender = ready_waiters().remove(id)) sender->send(WsMessage::text("on_ready"));
        if (auto signal = ready_shutdown_senders().remove(id)) std::move(*signal).send(ReadySignal::notified);
    }
    return ids.size();
}

std::vector<Uuid> ready_waiters_for_shutdown() {
    std::lock_guard lock(registration().mutex);
    registration().snapshot_taken = true;
    return ready_waiters().keys();
}

asio::awaitable<void> handle_ready_socket(WsStreamPtr ws) {
    HandlerCount counted(handler_counters().ready);
    const auto conn_id = Uuid::new_v4();
    const auto id_text = conn_id.to_string();
    auto [sender, outgoing] = rt::unbounded_channel<WsMessage>();
    auto [signal_tx, signal_rx] = rt::oneshot<ReadySignal>();
    log::info(kSocketLog, fmt::format("READY_HANDLER: socket upgraded conn_id={}", id_text));
    auto writer = spawn_writer(ws, std::move(outgoing));
    auto [frames_tx, frames_rx] = make_frame_channel();
    auto reader = spawn_frame_reader(ws, std::move(frames_tx));

    const bool in_time = register_waiter(conn_id, sender, std::move(signal_tx));
    log::info(kSocketLog, fmt::format("READY_HANDLER: registered conn_id={} waiters={}", id_text, ready_waiters().size()));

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

    ready_waiters().remove(conn_id);
    ready_shutdown_senders().remove(conn_id);
    log::info(kSocketLog, fmt::format("READY_HANDLER: cleanup conn_id={} reason={} waiters={}", id_text, reason,
                                      ready_waiters().size()));
    // Let the writer deliver "on_ready" or the close frame: with every sender gone its channel
    // ends once the queue is written.
    { auto released = std::move(sender); }
    if (reason == "notified" || reason == "server_shutdown")
        co_await flush_then_stop(writer);
    writer.abort();
    reader.abort();
}

}  // namespace vantrel::tov
