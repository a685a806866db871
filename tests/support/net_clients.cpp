/*
 * Turns Asio's asynchronous calls into blocking ones with a time limit, and builds on them an HTTP
 * request, a raw byte exchange and a WebSocket client over loopback TCP. Each request, exchange or
 * client owns its io_context and socket, and run_op drives one operation at a time on them, on the
 * caller's thread. WsClient keeps its state in Impl: a failed handshake leaves the server's answer
 * in `refusal`, and a failed read sets `closed`, after which read returns nothing. The sends do
 * not look at these flags, so check connected() before using them.
 */
#include "support/net_clients.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "support/ws_frames.h"

namespace vantrel::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

using test_support::kEventLimit;

// Every network operation runs asynchronously on the client's own io_context, one at a
// time, with a time limit: a blocking Asio read ignores SO_RCVTIMEO (it polls again
// without a limit), so the limit is kept here. Past it the socket's operations are
// cancelled and the result is operation_aborted.
template <class Start>
error_code run_op(asio::io_context& io, tcp::socket& socket, std::chrono::milliseconds timeout, Start start) {
    error_code result = asio::error::would_block;
    // Connect, write and read handlers carry different arguments after the error code; the
    // variadic lambda fits them all and drops the rest.
    start([&result](error_code ec, auto&&...) { result = ec; });
    // An earlier run that ran out of work leaves the context stopped, and run_for would then
    // return at once without calling the handler.
    io.restart();
    io.run_for(timeout);
    // Still not stopped means the time ran out with the operation pending. After the cancel, run()
    // must go on until the handler has been called, because it writes to `result` here and the
    // operation uses the caller's buffers.
    if (!io.stopped()) {
        error_code ignored;
        socket.cancel(ignored);
        io.run();
    }
    return result;
}

bool connect_loopback(asio::io_context& io, tcp::socket& socket) {
    const tcp::endpoint server(asio::ip::make_address_v4("127.0.0.1"), kTovPort);
    return !run_op(io, socket, kEventLimit, [&](auto handler) { socket.async_connect(server, std::move(handler)); });
}

bool has_header(const Headers& headers, std::string_view name) {
    for (const auto& [n, v] : headers)
        if (beast::iequals(n, name)) return true;
    return false;
}

}  // namespace

HttpResult http_request(std::string method, std::string target, Headers headers, std::string body) {
    asio::io_context io;
    tcp::socket socket(io);
    HttpResult failed;
    // A new response starts as 200, so the status is set to 0 to tell a transport failure from an
    // answer.
    failed.result(0);
    if (!connect_loopback(io, socket)) return failed;
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    // A method Beast has no verb for is sent by its text instead.
    if (http::string_to_verb(method) == http::verb::unknown) req.method_string(method);
    if (!has_header(headers, "host")) req.set(http::field::host, "127.0.0.1:4875");
    // `set` replaces a field of the same name, so of a name repeated in `headers` only the last
    // value is sent.
    for (const auto& [n, v] : headers) req.set(n, v);
    req.body() = std::move(body);
    // Adds the Content-Length once the body is in place; an empty POST gets a length of 0, while a
    // GET without a body gets none.
    if (!req.body().empty() || req.method() == http::verb::post) req.prepare_payload();
    req.keep_alive(false);
    // A failed write is not the end: the server may have answered (413) and closed early.
    (void)run_op(io, socket, kEventLimit, [&](auto handler) { http::async_write(socket, req, std::move(handler)); });
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    // The answer to HEAD may announce a body length but carries no body; without this the parser
    // would wait for those bytes.
    if (req.method() == http::verb::head) parser.skip(true);
    auto ec = run_op(io, socket, kEventLimit,
                     [&](auto handler) { http::async_read(socket, buffer, parser, std::move(handler)); });
    if (ec && ec != http::error::end_of_stream) return failed;
    return parser.release();
}

std::string raw_exchange(std::string_view bytes, std::chrono::milliseconds timeout) {
    asio::io_context io;
    tcp::socket socket(io);
    if (!connect_loopback(io, socket)) return {};
    // One deadline covers the write and all reads; connecting has its own limit before it.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto ec = run_op(io, socket, timeout, [&](auto handler) {
        asio::async_write(socket, asio::buffer(bytes.data(), bytes.size()), std::move(handler));
    });
    std::string out;
    char buffer[4096];
    while (!ec) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        std::size_t n = 0;
        ec = run_op(io, socket, left, [&](auto handler) {
            // run_op keeps only the error code, so the byte count is taken out here before the
            // code is passed on.
            socket.async_read_some(asio::buffer(buffer), [&n, handler = std::move(handler)](error_code e,
                                                                                           std::size_t got) mutable {
                n = got;
                handler(e);
            });
        });
        out.append(buffer, n);
    }
    return out;
}

struct WsClient::Impl {
    // Declared before `ws`, which is built on it and must be destroyed first.
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    // Set by a successful handshake and never cleared: it does not tell whether the connection
    // still stands.
    bool connected = false;
    bool closed = false;
    // Set only when Beast reports the close handshake; close_answered judges raw bytes and leaves
    // it alone.
    bool close_frame = false;
    HttpResult refusal;

    template <class Start>
    error_code run(std::chrono::milliseconds timeout, Start start) {
        return run_op(io, ws.next_layer(), timeout, std::move(start));
    }
};

WsClient::WsClient(std::string target, Headers headers) : impl_(std::make_unique<Impl>()) {
    if (!connect_loopback(impl_->io, impl_->ws.next_layer())) return;
    // The stream stores the decorator, so it holds its own copy of the headers.
    impl_->ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        for (const auto& [n, v] : headers) req.set(n, v);
    }));
    std::string host = "127.0.0.1:4875";
    for (const auto& [n, v] : headers)
        if (beast::iequals(n, "host")) host = v;
    websocket::response_type response;
    auto ec = impl_->run(kEventLimit,
                         [&](auto handler) { impl_->ws.async_handshake(response, host, target, std::move(handler)); });
    if (ec) {
        impl_->refusal = std::move(response);
        return;
    }
    impl_->connected = true;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
WsClient::~WsClient() = default;

bool WsClient::connected() const { return impl_->connected; }
const HttpResult& WsClient::refusal() const { return impl_->refusal; }

bool WsClient::send_text(std::string_view text) {
    // The message type stays set on the stream until changed, so each send sets its own.
    impl_->ws.text(true);
    return !impl_->run(kEventLimit, [&](auto handler) {
        impl_->ws.async_write(asio::buffer(text.data(), text.size()), std::move(handler));
    });
}

bool WsClient::send_binary(std::string_view bytes) {
    impl_->ws.binary(true);
    return !impl_->run(kEventLimit, [&](auto handler) {
        impl_->ws.async_write(asio::buffer(bytes.data(), bytes.size()), std::move(handler));
    });
}

bool WsClient::ping(std::string_view payload) {
    // Does not wait for the pong; a later read handles it without returning it as a message.
    return !impl_->run(kEventLimit, [&](auto handler) {
        impl_->ws.async_ping(websocket::ping_data(payload.data(), payload.size()), std::move(handler));
    });
}

std::optional<std::string> WsClient::read(std::chrono::milliseconds timeout) {
    if (!impl_->connected || impl_->closed) return std::nullopt;
    beast::flat_buffer buffer;
    auto ec = impl_->run(timeout, [&](auto handler) { impl_->ws.async_read(buffer, std::move(handler)); });
    if (ec) {
        // A failed or timed-out read leaves the stream unusable.
        if (ec == websocket::error::closed) impl_->close_frame = true;
        impl_->closed = true;
        return std::nullopt;
    }
    return beast::buffers_to_string(buffer.data());
}

bool WsClient::wait_closed(std::chrono::milliseconds timeout, std::vector<std::string>* before) {
    if (!impl_->connected) return true;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!impl_->closed) {
        // Messages do not extend the wait: with a limit of 500 ms and a message after 200 ms, the
        // next read gets about 300 ms.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        beast::flat_buffer buffer;
        auto ec = impl_->run(left, [&](auto handler) { impl_->ws.async_read(buffer, std::move(handler)); });
        if (!ec) {
            if (before) before->push_back(beast::buffers_to_string(buffer.data()));
            continue;
        }
        impl_->closed = true;
        if (ec == asio::error::operation_aborted) return false;  // the time limit, not the server
        // A bare end of stream also counts as closed, but without a close frame.
        if (ec == websocket::error::closed) impl_->close_frame = true;
    }
    return true;
}

bool WsClient::got_close_frame() const { return impl_->close_frame; }

void WsClient::close() {
    if (impl_->connected && !impl_->closed)
        (void)impl_->run(kEventLimit, [&](auto handler) {
            impl_->ws.async_close(websocket::close_code::normal, std::move(handler));
        });
    impl_->closed = true;
}

bool WsClient::send_close_keeping_tcp() {
    // Written straight to the TCP socket, because async_close would also wait for the answer. The
    // WebSocket stream knows nothing of this frame, so close_answered looks for the answer in the
    // raw bytes.
    return !impl_->run(kEventLimit, [&](auto handler) {
        asio::async_write(impl_->ws.next_layer(), asio::buffer(test_support::kMaskedCloseFrame), std::move(handler));
    });
}

bool WsClient::close_answered(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string bytes;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        char chunk[4096];
        std::size_t n = 0;
        auto ec = impl_->run(left, [&](auto handler) {
            impl_->ws.next_layer().async_read_some(
                asio::buffer(chunk), [&n, handler = std::move(handler)](error_code e, std::size_t got) mutable {
                    n = got;
                    handler(e);
                });
        });
        // Collected across reads, since a frame may be split between two chunks.
        bytes.append(chunk, n);
        if (ec) {
            impl_->closed = true;
            // Judged only when reading ends: a reset or a time-out gives false even if a close
            // frame had arrived.
            return ec == asio::error::eof && test_support::holds_close_frame(bytes);
        }
    }
}

void WsClient::drop() {
    // Takes the errors that would otherwise be thrown, for instance when the peer has already
    // gone.
    error_code ec;
    impl_->ws.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    impl_->ws.next_layer().close(ec);
    impl_->closed = true;
}

}  // namespace vantrel::testing
