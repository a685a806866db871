/*
 * Merges the shutdown signal and the socket's incoming frames into one series of events, and
 * writes text and close frames. A reader task fills a channel; next() looks at shutdown_seen_,
 * then kept_, then frames_ended_, and waits on both sources only when none of them settles the
 * answer.
 */
#include "subsystems/tov/agent/session/connection.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vantrel::tov {

namespace asio = boost::asio;

SessionConnection::SessionConnection(WsStreamPtr ws, ShutdownReceiver shutdown)
    : SessionConnection(std::move(ws), std::move(shutdown), make_frame_channel()) {}

// Takes the channel as a pair so that its receiver can stay here while its sender goes to the
// reader. ws_ must be declared before reader_, whose initialiser uses it.
SessionConnection::SessionConnection(WsStreamPtr ws, ShutdownReceiver shutdown,
                                     std::pair<rt::Sender<IncomingFrame>, rt::Receiver<IncomingFrame>> frames)
    : ws_(std::move(ws)),
      shutdown_(std::move(shutdown)),
      frames_(std::move(frames.second)),
      reader_(spawn_frame_reader(ws_, std::move(frames.first))) {}

SessionConnection::~SessionConnection() { reader_.abort(); }

asio::awaitable<SessionConnection::Event> SessionConnection::next() {
    if (shutdown_seen_) co_return SignalEvent<Shutdown>{std::nullopt};
    if (!kept_.empty()) {
        IncomingFrame frame = std::move(kept_.front());
        kept_.pop_front();
        co_return frame;
    }
    if (frames_ended_) co_return IncomingFrame{IncomingFrame::Kind::stream_end, {}};
    auto result = co_await rt::select(shutdown_.async_receive(asio::deferred), frames_.async_receive(asio::deferred));
    std::optional<IncomingFrame> frame;
    // Both results can be there at once, so the frame is taken out before the shutdown's return
    // could drop it.
    if (auto& r = result.get<1>()) {
        auto& [ec, value] = *r;
        frame.emplace(received(ec, std::move(value)));
    }
    if (auto& r = result.get<0>()) {
        auto& [ec, value] = *r;
        shutdown_seen_ = true;
        if (frame) kept_.push_back(std::move(*frame));
        // An error on the signal's receiver counts as a shutdown too, one without a value.
        co_return SignalEvent<Shutdown>{ec ? std::nullopt : std::move(value)};
    }
    co_return std::move(*frame);
}

IncomingFrame SessionConnection::received(const boost::system::error_code& ec, std::optional<IncomingFrame> frame) {
    if (!ec && frame) return std::move(*frame);
    // The flag lets later calls repeat the stream's end without waiting on the ended channel.
    frames_ended_ = true;
    return IncomingFrame{IncomingFrame::Kind::stream_end, {}};
}

asio::awaitable<ErrorOr<void>> SessionConnection::send_text(std::string_view text) {
    ws_->text(true);
    // The buffer only points at `text`, which the caller must keep alive until the send completes.
    auto [ec, n] = co_await ws_->async_write(asio::buffer(text.data(), text.size()), asio::as_tuple(asio::use_awaitable));
    if (ec) {
        send_failed_ = true;
        co_return make_error(ec.message());
    }
    co_return ErrorOr<void>{};
}

asio::awaitable<void> SessionConnection::send_close() {
    namespace websocket = boost::beast::websocket;
    // The closing handshake's wait is bounded by the handshake time-out.
    websocket::stream_base::timeout limits{};
    // set_option replaces all the time-outs together, so the current ones are read first and only
    // the handshake limit is changed.
    ws_->get_option(limits);
    limits.handshake_timeout = kCloseAnswerLimit;
    ws_->set_option(limits);
    [[maybe_unused]] auto [ec] = co_await ws_->async_close(websocket::close_reason{}, asio::as_tuple(asio::use_awaitable));
}

}  // namespace vantrel::tov
