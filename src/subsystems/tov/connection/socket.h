// The upgraded WebSocket of a connection, shared by its loop, its frame reader and its
// writer task; all three run on the connection's strand. The socket closes when the last
// of them lets go of it.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "runtime/channel.h"
#include "runtime/task.h"
#include "subsystems/tov/connection/ws_message.h"

namespace vantrel::tov {

using WsStream = boost::beast::websocket::stream<boost::beast::tcp_stream>;
using WsStreamPtr = std::shared_ptr<WsStream>;

// One event of a socket's incoming side.
struct IncomingFrame {
    enum class Kind { text, binary, ping, pong, close, receive_error, stream_end };
    Kind kind;
    std::string data;
};

// Reads frames into `out` until a close frame, an error or the end of the stream, which it
// reports as the last event. Control frames are answered by the WebSocket layer itself.
rt::TaskHandle<void> spawn_frame_reader(const WsStreamPtr& ws, rt::Sender<IncomingFrame> out);
// The frame channel a reader feeds: small, so a client that floods waits for the loop.
std::pair<rt::Sender<IncomingFrame>, rt::Receiver<IncomingFrame>> make_frame_channel();

// Writes one message, flushed; a close message is written as a close frame without a status
// code and always reports `closed`, since nothing can be written after it.
boost::asio::awaitable<boost::system::error_code> write_message(WsStream& ws, const WsMessage& message);

// The writer task of a connection: writes each queued message in order, flushed, and ends
// when the channel has ended or a write fails.
boost::asio::awaitable<void> forward_outgoing_messages(OutgoingReceiver messages, WsStreamPtr ws);
rt::TaskHandle<void> spawn_writer(const WsStreamPtr& ws, OutgoingReceiver messages);

}  // namespace vantrel::tov
