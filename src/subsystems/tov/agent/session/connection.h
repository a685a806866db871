// The session's side of its "/agent" socket: the next event (the shutdown signal or the next
// incoming frame), waits of the session's own that watch the shutdown and the socket meanwhile,
// and text frames to the page.
//
// Frames are read by one reader task for the whole session, so a wait that ends never loses a
// frame: frames that arrive while the session waits for something else are kept, in order, and
// handed out by next() afterwards.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string_view>
#include <variant>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/error.h"
#include "runtime/oneshot.h"
#include "runtime/select.h"
#include "runtime/task.h"
#include "subsystems/tov/connection/connection_events.h"
#include "subsystems/tov/connection/connection_tables.h"
#include "subsystems/tov/connection/socket.h"

namespace vantrel::tov {

// The answer to a binary frame once the session reads the page's text frames.
inline constexpr std::string_view kBinaryFramesUnsupported =
    "Binary websocket frames are not supported. Send text frames instead.";

class SessionConnection {
public:
    using Event = std::variant<SignalEvent<Shutdown>, IncomingFrame>;

    // Starts the frame reader; run it on the socket's strand.
    SessionConnection(WsStreamPtr ws, ShutdownReceiver shutdown);
    ~SessionConnection();
    SessionConnection(const SessionConnection&) = delete;
    SessionConnection& operator=(const SessionConnection&) = delete;

    // Frames kept by an earlier wait first; then the shutdown or the next frame, the shutdown
    // first when both are ready. Once seen, the shutdown is every later event.
    boost::asio::awaitable<Event> next();

    // How a watched wait ended.
    template <class T>
    struct Watched {
        enum class End { value, closed, time_limit, shutdown, socket_end };
        End end;
        std::optional<T> value;
    };

    // Waits for the one-shot's value, at most `limit`, while the shutdown and the socket are
    // watched: a shutdown or the socket's end (close frame, end of stream, receive error) ends
    // the wait; other frames are kept for next().
    template <class T>
    boost::asio::awaitable<Watched<T>> receive_watched(rt::OneshotReceiver<T>& value,
                                                       std::chrono::steady_clock::duration limit);

    // What a race of the next event against one more operation got: one of them or both.
    template <class R>
    struct Raced {
        std::optional<Event> event;
        std::optional<R> other;  // the operation's completion arguments
        bool other_first = false;  // both came and the race drew the operation first
    };

    // The next event, taken as next() takes it, raced against `op`, an operation whose
    // cancellation loses nothing (such as the agent program's line read). Events kept by an
    // earlier wait come at once, without starting `op`. When both complete, both are given, in
    // the order the race drew, so neither side is favoured and nothing is lost.
    template <class Op>
    boost::asio::awaitable<Raced<rt::detail::OpResult<Op>>> next_or(Op op);

    // Sends one text frame; the socket's error when the send fails.
    boost::asio::awaitable<ErrorOr<void>> send_text(std::string_view text);
    // A send has failed: the page can no longer be written to, it has gone away or is going.
    [[nodiscard]] bool send_failed() const { return send_failed_; }

    // Sends a close frame without code or reason and waits for the page's answer, at most
    // kCloseAnswerLimit (a page that never answers must not hold up the server's stop). Errors
    // are ignored; the socket sends nothing more afterwards.
    static constexpr std::chrono::seconds kCloseAnswerLimit{2};
    boost::asio::awaitable<void> send_close();

    WsStream& socket() { return *ws_; }

private:
    SessionConnection(WsStreamPtr ws, ShutdownReceiver shutdown,
                      std::pair<rt::Sender<IncomingFrame>, rt::Receiver<IncomingFrame>> frames);
    // A frame the reader delivered, or the stream's end when the reader has ended.
    IncomingFrame received(const boost::system::error_code& ec, std::optional<IncomingFrame> frame);
    static bool ends_socket(const IncomingFrame& frame) {
        using K = IncomingFrame::Kind;
        return frame.kind == K::close || frame.kind == K::stream_end || frame.kind == K::receive_error;
    }

    WsStreamPtr ws_;
    ShutdownReceiver shutdown_;
    rt::Receiver<IncomingFrame> frames_;
    rt::TaskHandle<void> reader_;
    std::deque<IncomingFrame> kept_;
    bool shutdown_seen_ = false;
    bool frames_ended_ = false;
    bool send_failed_ = false;
};

template <class T>
boost::asio::awaitable<typename SessionConnection::Watched<T>> SessionConnection::receive_watched(
    rt::OneshotReceiver<T>& value, std::chrono::steady_clock::duration limit) {
    namespace asio = boost::asio;
    using End = typename Watched<T>::End;
    asio::steady_timer timer(co_await asio::this_coro::executor, limit);
    for (;;) {
        if (shutdown_seen_) co_return Watched<T>{End::shutdown, std::nullopt};
        for (const auto& frame : kept_)
            if (ends_socket(frame)) co_return Watched<T>{End::socket_end, std::nullopt};
        if (frames_ended_) co_return Watched<T>{End::socket_end, std::nullopt};
        auto result = co_await rt::select(value.async_receive(asio::deferred), timer.async_wait(asio::deferred),
                                          shutdown_.async_receive(asio::deferred),
                                          frames_.async_receive(asio::deferred));
        std::optional<Watched<T>> outcome;
        if (result.template get<2>()) shutdown_seen_ = true;
        if (auto& r = result.template get<3>()) {
            auto& [ec, frame] = *r;
            kept_.push_back(received(ec, std::move(frame)));
        }
        if (auto& r = result.template get<0>()) {
            auto& [ec, received] = *r;
            // A value that came with the shutdown or the socket's end still counts: it is the login.
            if (!ec && received) co_return Watched<T>{End::value, std::move(received)};
            outcome.emplace(Watched<T>{End::closed, std::nullopt});
        }
        if (outcome) co_return std::move(*outcome);
        if (result.template get<1>()) co_return Watched<T>{End::time_limit, std::nullopt};
    }
}

template <class Op>
boost::asio::awaitable<SessionConnection::Raced<rt::detail::OpResult<Op>>> SessionConnection::next_or(Op op) {
    namespace asio = boost::asio;
    Raced<rt::detail::OpResult<Op>> raced;
    if (shutdown_seen_ || frames_ended_ || !kept_.empty()) {
        raced.event.emplace(co_await next());
        co_return raced;
    }
    auto result = co_await rt::select(shutdown_.async_receive(asio::deferred), frames_.async_receive(asio::deferred),
                                      std::move(op));
    std::optional<IncomingFrame> frame;
    if (auto& r = result.template get<1>()) {
        auto& [ec, value] = *r;
        frame.emplace(received(ec, std::move(value)));
    }
    if (auto& r = result.template get<0>()) {
        auto& [ec, value] = *r;
        shutdown_seen_ = true;
        if (frame) kept_.push_back(std::move(*frame));
        raced.event.emplace(SignalEvent<Shutdown>{ec ? std::nullopt : std::move(value)});
    } else if (frame) {
        raced.event.emplace(std::move(*frame));
    }
    raced.other = std::move(result.template get<2>());
    raced.other_first = raced.event && raced.other && result.ready.front() == 2;
    co_return raced;
}

}  // namespace vantrel::tov
