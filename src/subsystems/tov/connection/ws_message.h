// One WebSocket message queued for a connection's writer task.
#pragma once

#include <string>

#include "runtime/channel.h"

namespace vantrel::tov {

struct WsMessage {
    enum class Kind { text, binary, ping, pong, close };
    Kind kind = Kind::text;
    std::string data;

    static WsMessage text(std::string t) { return {Kind::text, std::move(t)}; }
    // A close frame without a status code.
    static WsMessage close() { return {Kind::close, {}}; }
};

// The queue of a connection's outgoing messages, which its writer task empties.
using OutgoingSender = rt::Sender<WsMessage>;
using OutgoingReceiver = rt::Receiver<WsMessage>;

}  // namespace vantrel::tov
