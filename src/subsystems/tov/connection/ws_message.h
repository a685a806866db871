// One WebSocket message queued for a connection's writer task.
#pragma once

#include <string>

namespace vantrel::tov {

struct WsMessage {
    enum class Kind { text, binary, ping, pong, close };
    Kind kind = Kind::text;
    std::string data;

    static WsMessage text(std::string t) { return {Kind::text, std::move(t)}; }
    // A close frame without a status code.
    static WsMessage close() { return {Kind::close, {}}; }
};

}  // namespace vantrel::tov
