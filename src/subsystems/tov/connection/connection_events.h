// The next thing that happens to a connection loop: its one-shot signal (shutdown, or a
// readiness announcement) or the next incoming frame. When both are ready the signal comes
// first: it is what ends the connection, and a frame that arrived with it (often the client's
// answer to the close that the signal's sender queued) must not be taken for the reason.
// Neither is lost: an event that was taken together with the other is handed out on the
// next call.
#pragma once

#include <optional>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/deferred.hpp>

#include "runtime/oneshot.h"
#include "runtime/select.h"
#include "subsystems/tov/connection/socket.h"

namespace vantrel::tov {

// The signal's outcome: its value, or nullopt when its sender was dropped unsent.
template <class Signal>
struct SignalEvent {
    std::optional<Signal> value;
};

template <class Signal>
class ConnectionEvents {
public:
    using Event = std::variant<SignalEvent<Signal>, IncomingFrame>;

    ConnectionEvents(rt::OneshotReceiver<Signal> signal, rt::Receiver<IncomingFrame> frames)
        : signal_(std::move(signal)), frames_(std::move(frames)) {}

    boost::asio::awaitable<Event> next() {
        if (held_) {
            Event e = std::move(*held_);
            held_.reset();
            co_return e;
        }
        if (signal_done_) {
            // Only frames remain; the signal has been handed out already.
            co_return frame_from(co_await frames_.receive());
        }
        auto result = co_await rt::select(signal_.async_receive(boost::asio::deferred),
                                          frames_.async_receive(boost::asio::deferred));
        std::optional<Event> signal, frame;
        if (auto r = result.template get<0>()) {
            auto& [ec, value] = *r;
            signal_done_ = true;
            signal.emplace(SignalEvent<Signal>{ec ? std::nullopt : std::move(value)});
        }
        if (auto r = result.template get<1>()) {
            auto& [ec, value] = *r;
            frame.emplace(frame_from(ec ? std::nullopt : std::move(value)));
        }
        if (!signal) co_return std::move(*frame);
        if (frame) held_ = std::move(frame);
        co_return std::move(*signal);
    }

    // The signal's receiver, for a wait of the caller's own (valid while the signal is pending).
    rt::OneshotReceiver<Signal>& signal() { return signal_; }

private:
    static IncomingFrame frame_from(std::optional<IncomingFrame> frame) {
        if (frame) return std::move(*frame);
        return IncomingFrame{IncomingFrame::Kind::stream_end, {}};
    }

    rt::OneshotReceiver<Signal> signal_;
    rt::Receiver<IncomingFrame> frames_;
    bool signal_done_ = false;
    std::optional<Event> held_;
};

}  // namespace vantrel::tov
