/*
 * Passes messages from direct callers and from the outgoing channel through one pending queue,
 * which one coroutine at a time empties onto the socket. write and write_queued append and then
 * call drain, where whoever finds no write in progress writes for everyone. A failed write or
 * shut_down stops the writer for good.
 */
#include "subsystems/tov/connection/socket_writer.h"

#include <utility>

#include <boost/asio/ip/tcp.hpp>

namespace vantrel::tov {

namespace asio = boost::asio;

SocketWriter::SocketWriter(WsStreamPtr ws, OutgoingReceiver outgoing)
    : ws_(std::move(ws)), outgoing_(std::move(outgoing)) {}

asio::awaitable<void> SocketWriter::write(WsMessage message) {
    if (stopped_) co_return;
    pending_.push_back(std::move(message));
    co_await drain();
}

asio::awaitable<void> SocketWriter::write_queued() {
    if (stopped_) co_return;
    while (auto message = outgoing_.try_receive()) pending_.push_back(std::move(*message));
    co_await drain();
}

asio::awaitable<void> SocketWriter::forward(std::shared_ptr<SocketWriter> writer) {
    for (;;) {
        auto [ec, message] = co_await writer->outgoing_.async_receive(asio::as_tuple(asio::use_awaitable));
        if (ec || !message) break;
        co_await writer->write(std::move(*message));
    }
}

asio::awaitable<void> SocketWriter::drain() {
    if (writing_) co_return;
    // Given up however the writing ends, so that a cancelled write leaves no writer behind.
    struct Writing {
        bool& flag;
        explicit Writing(bool& f) : flag(f) { flag = true; }
        ~Writing() { flag = false; }
    } writing(writing_);
    // The stream stays alive for the write even when the writer is shut down meanwhile.
    auto ws = ws_;
    // Both conditions are read again after each write, since other callers may append messages or
    // stop the writer while this one is suspended.
    while (!pending_.empty() && !stopped_) {
        auto message = std::move(pending_.front());
        pending_.pop_front();
        if (auto ec = co_await write_message(*ws, message)) stop();
    }
}

void SocketWriter::stop() {
    stopped_ = true;
    pending_.clear();
    outgoing_.close();
}

void SocketWriter::shut_down() {
    // Kept apart from stopped_: a failed write sets only stopped_, and the socket must still be
    // shut down after that.
    if (shut_down_) return;
    shut_down_ = true;
    stop();
    auto& stream = boost::beast::get_lowest_layer(*ws_);
    boost::system::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    stream.cancel();
}

}  // namespace vantrel::tov
