#include "subsystems/tov/connection/socket.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>

namespace vantrel::tov {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

constexpr std::size_t kFrameQueue = 16;

IncomingFrame::Kind end_kind(const boost::system::error_code& ec) {
    if (ec == websocket::error::closed) return IncomingFrame::Kind::close;
    if (ec == asio::error::eof || ec == beast::http::error::end_of_stream || ec == asio::error::connection_reset ||
        ec == beast::error::timeout)
        return IncomingFrame::Kind::stream_end;
    return IncomingFrame::Kind::receive_error;
}

asio::awaitable<void> read_frames(WsStreamPtr ws, rt::Sender<IncomingFrame> out) {
    // The callback belongs to the stream and only the stream calls it, so the plain pointer
    // cannot outlive what it points to.
    WsStream* stream = ws.get();
    ws->control_callback([out, stream](websocket::frame_type kind, beast::string_view payload) mutable {
        if (kind == websocket::frame_type::ping) {
            out.try_send(IncomingFrame{IncomingFrame::Kind::ping, std::string(payload)});
        } else if (kind == websocket::frame_type::pong) {
            out.try_send(IncomingFrame{IncomingFrame::Kind::pong, std::string(payload)});
        } else {
            // The peer's close frame: the WebSocket layer answers it with ours and then waits
            // for the peer to end the TCP stream, which a peer may never do. Our side of the
            // stream no longer reads, so that wait ends once the answer is written and the read
            // reports the close at once.
            boost::system::error_code ignored;
            beast::get_lowest_layer(*stream).socket().shutdown(asio::ip::tcp::socket::shutdown_receive, ignored);
        }
    });
    // One buffer for every frame: it keeps its room, so frames take no allocation of their own.
    beast::flat_buffer buffer;
    for (;;) {
        buffer.clear();
        auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
        if (ec) {
            // Named first: g++ 12 destroys an aggregate temporary inside a co_await expression twice.
            IncomingFrame last{end_kind(ec), {}};
            co_await out.async_send(std::move(last), asio::as_tuple(asio::use_awaitable));
            break;
        }
        IncomingFrame frame{ws->got_text() ? IncomingFrame::Kind::text : IncomingFrame::Kind::binary,
                            beast::buffers_to_string(buffer.data())};
        auto [send_ec] = co_await out.async_send(std::move(frame), asio::as_tuple(asio::use_awaitable));
        if (send_ec) break;
    }
    ws->control_callback();
}

}  // namespace

std::pair<rt::Sender<IncomingFrame>, rt::Receiver<IncomingFrame>> make_frame_channel() {
    return rt::bounded_channel<IncomingFrame>(kFrameQueue);
}

rt::TaskHandle<void> spawn_frame_reader(const WsStreamPtr& ws, rt::Sender<IncomingFrame> out) {
    return rt::spawn_on(rt::strand_of(ws->get_executor()), read_frames(ws, std::move(out)));
}

asio::awaitable<boost::system::error_code> write_message(WsStream& ws, const WsMessage& message) {
    switch (message.kind) {
        case WsMessage::Kind::text:
        case WsMessage::Kind::binary: {
            ws.text(message.kind == WsMessage::Kind::text);
            auto [ec, n] = co_await ws.async_write(asio::buffer(message.data), asio::as_tuple(asio::use_awaitable));
            co_return ec;
        }
        case WsMessage::Kind::ping: {
            auto [ec] = co_await ws.async_ping(websocket::ping_data(message.data.substr(0, 125)),
                                               asio::as_tuple(asio::use_awaitable));
            co_return ec;
        }
        case WsMessage::Kind::pong: {
            auto [ec] = co_await ws.async_pong(websocket::ping_data(message.data.substr(0, 125)),
                                               asio::as_tuple(asio::use_awaitable));
            co_return ec;
        }
        case WsMessage::Kind::close: {
            websocket::close_reason no_status;
            auto [ec] = co_await ws.async_close(no_status, asio::as_tuple(asio::use_awaitable));
            co_return ec ? ec : boost::system::error_code(websocket::error::closed);
        }
    }
    co_return boost::system::error_code{};
}

asio::awaitable<void> forward_outgoing_messages(OutgoingReceiver messages, WsStreamPtr ws) {
    for (;;) {
        auto message = co_await messages.receive();
        if (!message) break;
        if (auto ec = co_await write_message(*ws, *message)) break;
    }
}

rt::TaskHandle<void> spawn_writer(const WsStreamPtr& ws, OutgoingReceiver messages) {
    return rt::spawn_on(rt::strand_of(ws->get_executor()), forward_outgoing_messages(std::move(messages), ws));
}

}  // namespace vantrel::tov
