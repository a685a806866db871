/*
 * Accepts connections on one io_context and hands them to a pool of single-threaded ones,
 * answering from a Replies that is read and never changed. accept_loop spawns http_session on the
 * chosen worker; a session that sees an upgrade request gives its stream to socket_session and
 * ends with it. The sessions hold plain pointers to the caller's Replies, which must therefore
 * outlive run_bare_server. That call blocks until standard input ends, then stops the contexts
 * before joining their threads.
 */
#include "tov_server/bare_server.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast.hpp>

namespace vantrel::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace {

// Makes an awaited operation return its error code as the first tuple element instead of throwing,
// which the loops below need to end a session quietly.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);

asio::awaitable<void> socket_session(websocket::stream<beast::tcp_stream> ws, http::request<http::string_body> req,
                                     const Replies* replies) {
    auto [aec] = co_await ws.async_accept(req, kTuple);
    if (aec) co_return;
    ws.text(true);
    auto [gec, gn] = co_await ws.async_write(asio::buffer(replies->socket_greeting), kTuple);
    if (gec) co_return;
    beast::flat_buffer frame;
    for (;;) {
        auto [rec, rn] = co_await ws.async_read(frame, kTuple);
        if (rec) co_return;
        // A read appends to the buffer, so the message is dropped here to keep the buffer from
        // growing over the connection's life.
        frame.consume(frame.size());
        auto [wec, wn] = co_await ws.async_write(asio::buffer(replies->socket_reply), kTuple);
        if (wec) co_return;
    }
}

asio::awaitable<void> http_session(tcp::socket socket, const Replies* replies) {
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        http::request<http::string_body> req;
        auto [ec, n] = co_await http::async_read(stream, buffer, req, kTuple);
        if (ec) break;
        if (websocket::is_upgrade(req)) {
            // The stream is moved from here on, so the session has to return without reaching the
            // shutdown below.
            co_await socket_session(websocket::stream<beast::tcp_stream>(std::move(stream)), std::move(req), replies);
            co_return;
        }
        http::response<http::string_body> res{http::status::ok, req.version()};
        // insert keeps repeated field names where set would replace them.
        for (const auto& [name, value] : replies->ping_fields) res.insert(name, value);
        res.body() = replies->ping_body;
        res.keep_alive(req.keep_alive());
        // Has to follow the body: it sets the Content-Length that ping_fields leaves out.
        res.prepare_payload();
        auto [wec, wn] = co_await http::async_write(stream, res, kTuple);
        if (wec || !req.keep_alive()) break;
    }
    boost::system::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

// Each accepted connection goes to the next worker's io_context and stays there.
asio::awaitable<void> accept_loop(tcp::acceptor* acceptor, std::vector<std::unique_ptr<asio::io_context>>* workers,
                                  const Replies* replies) {
    for (std::size_t next = 0;; ++next) {
        auto& worker = *(*workers)[next % workers->size()];
        // The accept runs on the first worker, but the new socket belongs to the chosen worker's
        // context; with 4 workers, next = 4 picks worker 0 again.
        auto [ec, socket] = co_await acceptor->async_accept(worker, kTuple);
        if (ec == asio::error::operation_aborted) co_return;
        if (ec) continue;
        socket.set_option(tcp::no_delay(true), ec);
        asio::co_spawn(worker, http_session(std::move(socket), replies), asio::detached);
    }
}

}  // namespace

int run_bare_server(unsigned threads, const Replies& replies) {
    std::vector<std::unique_ptr<asio::io_context>> workers;
    for (unsigned i = 0; i < std::max(1u, threads); ++i) workers.push_back(std::make_unique<asio::io_context>(1));
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_running;
    // Without a guard, run() would return at once on a worker that has no connection yet.
    for (auto& worker : workers) keep_running.push_back(asio::make_work_guard(*worker));

    boost::system::error_code ec;
    tcp::acceptor acceptor(*workers[0]);
    const tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), kBarePort);
    acceptor.open(at.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(128, ec);
    if (ec) {
        std::fprintf(stderr, "bare server: cannot listen on 127.0.0.1:%u: %s\n", kBarePort, ec.message().c_str());
        return 1;
    }
    asio::co_spawn(*workers[0], accept_loop(&acceptor, &workers, &replies), asio::detached);

    std::vector<std::thread> threads_running;
    for (auto& worker : workers) threads_running.emplace_back([io = worker.get()] { io->run(); });
    std::puts("ready");
    // A pipe is fully buffered, so a waiting parent would not see the line without the flush.
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (auto& worker : workers) worker->stop();
    for (auto& thread : threads_running) thread.join();
    return 0;
}

}  // namespace vantrel::bench
