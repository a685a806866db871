// A real "/agent" WebSocket on loopback for tests of the agent session: the server's side as the
// HTTP session hands it to the session (accepted on a strand of its own), and the page's side,
// with reads bounded so a missing frame fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "runtime/task.h"
#include "subsystems/tov/connection/socket.h"
#include "support/ws_frames.h"

namespace vantrel::tov::agent_testing {

namespace asio = boost::asio;
namespace beast = boost::beast;

inline constexpr auto kFrameBound = std::chrono::seconds(30);

struct SocketPair {
    WsStreamPtr server;
    WsStreamPtr client;
};

inline asio::awaitable<WsStreamPtr> accept_one(asio::ip::tcp::acceptor* acceptor, asio::any_io_executor executor) {
    auto socket = co_await acceptor->async_accept(asio::make_strand(executor), asio::use_awaitable);
    auto ws = std::make_shared<WsStream>(beast::tcp_stream(std::move(socket)));
    co_await ws->async_accept(asio::use_awaitable);
    co_return ws;
}

// Both sides of one connection; `server` is null when the accept failed.
inline asio::awaitable<SocketPair> connect_pair(asio::any_io_executor executor) {
    asio::ip::tcp::acceptor acceptor(executor,
                                     asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    auto accepting = rt::spawn(executor, accept_one(&acceptor, executor));
    auto client = std::make_shared<WsStream>(asio::make_strand(executor));
    beast::get_lowest_layer(*client).expires_after(kFrameBound);
    co_await beast::get_lowest_layer(*client).async_connect(acceptor.local_endpoint(), asio::use_awaitable);
    co_await client->async_handshake("127.0.0.1", "/agent", asio::use_awaitable);
    beast::get_lowest_layer(*client).expires_never();
    auto server = co_await accepting.join();
    co_return SocketPair{server ? *server : nullptr, client};
}

// The next data frame's text; none when the socket ended or nothing came within the bound.
inline asio::awaitable<std::optional<std::string>> read_frame(WsStreamPtr ws) {
    beast::get_lowest_layer(*ws).expires_after(kFrameBound);
    beast::flat_buffer buffer;
    auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
    if (ec) co_return std::nullopt;
    co_return beast::buffers_to_string(buffer.data());
}

inline asio::awaitable<bool> write_frame(WsStreamPtr ws, std::string text, bool binary) {
    ws->binary(binary);
    auto [ec, n] = co_await ws->async_write(asio::buffer(text), asio::as_tuple(asio::use_awaitable));
    co_return !ec;
}

// The page sends a close frame and keeps its TCP connection open, as a browser does while it
// waits for the answer; it reads nothing meanwhile.
inline asio::awaitable<bool> send_close_keeping_tcp(WsStreamPtr ws) {
    auto [ec, n] = co_await asio::async_write(beast::get_lowest_layer(*ws).socket(),
                                              asio::buffer(test_support::kMaskedCloseFrame),
                                              asio::as_tuple(asio::use_awaitable));
    co_return !ec;
}

// Whether the server, within the bound, answered with its own close frame and then ended the TCP
// stream. The raw bytes are read; data frames before the close frame are passed over.
inline asio::awaitable<bool> close_answered(WsStreamPtr ws) {
    auto& stream = beast::get_lowest_layer(*ws);
    stream.expires_after(kFrameBound);
    std::string bytes;
    for (;;) {
        char chunk[4096];
        auto [ec, n] = co_await stream.async_read_some(asio::buffer(chunk), asio::as_tuple(asio::use_awaitable));
        bytes.append(chunk, n);
        if (ec) co_return ec == asio::error::eof && test_support::holds_close_frame(bytes);
    }
}

// The page goes away without a close frame.
inline asio::awaitable<void> drop(WsStreamPtr ws) {
    co_await asio::post(ws->get_executor(), asio::use_awaitable);
    beast::get_lowest_layer(*ws).close();
}

}  // namespace vantrel::tov::agent_testing
