// The one writer of a connection's socket when the connection loop writes its own replies: the
// loop writes through it directly, and its forwarding task writes what the rest of the system
// queues on the connection's outgoing channel. Messages are written one at a time, in the order
// they were handed over; whoever hands one over while nothing is being written writes it, and
// everything handed over meanwhile, itself.
//
// Strand-confined: the loop, the forwarding task and whoever shuts the writer down all run on
// the connection's strand.
#pragma once

#include <deque>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "subsystems/tov/connection/socket.h"
#include "subsystems/tov/connection/ws_message.h"

namespace vantrel::tov {

class SocketWriter {
public:
    SocketWriter(WsStreamPtr ws, OutgoingReceiver outgoing);

    // Writes `message` after whatever was handed over before it; returns once the messages are
    // written, or at once when another caller is writing (that caller writes it). Dropped once
    // the writer has stopped.
    boost::asio::awaitable<void> write(WsMessage message);
    // Writes what is queued on the outgoing channel right now, the same way.
    boost::asio::awaitable<void> write_queued();
    // The forwarding task's body: writes each message queued on the outgoing channel until the
    // channel ends or the writer stops.
    static boost::asio::awaitable<void> forward(std::shared_ptr<SocketWriter> writer);

    // Stops for good: what waits to be written is dropped, the outgoing channel refuses further
    // messages, and the socket's running read and write end at once (so do later ones). Once only.
    void shut_down();
    [[nodiscard]] bool is_shut_down() const { return shut_down_; }

private:
    // Writes the pending messages unless another caller is at it.
    boost::asio::awaitable<void> drain();
    // No more writes: after a failed write, or at the shutdown.
    void stop();

    WsStreamPtr ws_;
    OutgoingReceiver outgoing_;
    std::deque<WsMessage> pending_;
    bool writing_ = false;
    bool stopped_ = false;
    bool shut_down_ = false;
};

}  // namespace vantrel::tov
