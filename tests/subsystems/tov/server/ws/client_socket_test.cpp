// A "/ws" connection keeps an entry per request only while the request runs: a page that stays
// connected for many requests does not keep something of each. The shutdown ends a connection
// whatever its loop is doing.
#include "subsystems/tov/server/ws/client_socket.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/task.h"
#include "subsystems/tov/server/tov_server.h"
#include "subsystems/tov/server/ws/close_connections.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using PageStream = beast::websocket::stream<beast::tcp_stream>;

constexpr auto kBound = std::chrono::seconds(20);

// The server's side of one connection after the upgrade, as the HTTP session runs it: on the
// strand of its socket.
asio::awaitable<void> serve_page(TovServer& server, tcp::socket socket) {
    auto ws = std::make_shared<WsStream>(beast::tcp_stream(std::move(socket)));
    auto [ec] = co_await ws->async_accept(asio::as_tuple(asio::use_awaitable));
    if (!ec) co_await handle_ws_socket(server, ws);
}

asio::awaitable<void> accept_page(TovServer& server, tcp::acceptor* acceptor, asio::any_io_executor executor) {
    auto [ec, socket] = co_await acceptor->async_accept(asio::make_strand(executor), asio::as_tuple(asio::use_awaitable));
    if (ec) co_return;
    auto strand = rt::strand_of(socket.get_executor());
    rt::spawn_on(std::move(strand), serve_page(server, std::move(socket)));
}

// A connected page and the id the server gave it.
struct Page {
    std::shared_ptr<PageStream> ws;
    Uuid id;
};

// `receive_buffer`: the page's socket receive buffer in bytes, when not the system's default.
asio::awaitable<ErrorOr<Page>> connect_page(tcp::endpoint server, int receive_buffer = 0) {
    auto ws = std::make_shared<PageStream>(co_await asio::this_coro::executor);
    beast::get_lowest_layer(*ws).expires_after(kBound);
    if (receive_buffer > 0) {
        auto& socket = beast::get_lowest_layer(*ws).socket();
        socket.open(tcp::v4());
        socket.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    }
    auto [connect_ec] = co_await beast::get_lowest_layer(*ws).async_connect(server, asio::as_tuple(asio::use_awaitable));
    if (connect_ec) co_return make_error("connect: " + connect_ec.message());
    auto [handshake_ec] = co_await ws->async_handshake("127.0.0.1", "/ws", asio::as_tuple(asio::use_awaitable));
    if (handshake_ec) co_return make_error("handshake: " + handshake_ec.message());
    beast::flat_buffer init;
    auto [read_ec, n] = co_await ws->async_read(init, asio::as_tuple(asio::use_awaitable));
    if (read_ec) co_return make_error("init: " + read_ec.message());
    const std::string text = beast::buffers_to_string(init.data());
    const auto at = text.find("\"uuid\":\"");
    if (at == std::string::npos) co_return make_error("init without an id: " + text);
    auto id = Uuid::parse(std::string_view(text).substr(at + 8, 36));
    if (!id) co_return make_error(id.error());
    co_return Page{std::move(ws), *id};
}

// Sends `count` requests in rounds of `round` and reads a reply for each; the number of replies.
asio::awaitable<int> ping_many(std::shared_ptr<PageStream> ws, int count, int round) {
    int replies = 0;
    for (int sent = 0; sent < count;) {
        beast::get_lowest_layer(*ws).expires_after(kBound);
        const int batch = std::min(round, count - sent);
        for (int i = 0; i < batch; ++i, ++sent) {
            const std::string request = R"({"id":")" + std::to_string(sent) + R"(","type":"ping","payload":null})";
            auto [ec, n] = co_await ws->async_write(asio::buffer(request), asio::as_tuple(asio::use_awaitable));
            if (ec) co_return replies;
        }
        for (int i = 0; i < batch; ++i) {
            beast::flat_buffer reply;
            auto [ec, n] = co_await ws->async_read(reply, asio::as_tuple(asio::use_awaitable));
            if (ec) co_return replies;
            ++replies;
        }
    }
    co_return replies;
}

// Sends ping requests and reads nothing, until the connection fails; counts what it sent.
asio::awaitable<void> flood(std::shared_ptr<PageStream> ws, std::shared_ptr<std::atomic<int>> sent) {
    beast::get_lowest_layer(*ws).expires_never();
    const std::string request = R"({"id":"f","type":"ping","payload":null})";
    for (;;) {
        auto [ec, n] = co_await ws->async_write(asio::buffer(request), asio::as_tuple(asio::use_awaitable));
        if (ec) co_return;
        sent->fetch_add(1);
    }
}

bool wait_until(auto condition) {
    for (auto deadline = Clock::now() + kBound; Clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

std::size_t running_requests(TovServer& server, const Uuid& id) {
    auto tasks = server.clients.request_tasks.get(id);
    return tasks ? (*tasks)->size() : 0;
}

TEST(ClientSocket, FinishedRequestsLeaveTheConnectionsTableOfRunningRequests) {
    constexpr int kRequests = 3000;
    TovServer server;  // outlives the runtime and the connection's tasks
    rt::Runtime runtime(2);
    tcp::acceptor acceptor(runtime.executor(), tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    rt::spawn(runtime.executor(), accept_page(server, &acceptor, runtime.executor()));
    auto connected = runtime.block_on(connect_page(acceptor.local_endpoint()));
    ASSERT_TRUE(connected) << connected.error().message;
    Page page = std::move(*connected);
    ASSERT_TRUE(server.clients.request_tasks.contains(page.id));

    EXPECT_EQ(runtime.block_on(ping_many(page.ws, kRequests, 100)), kRequests);
    // A request gives up its entry as it ends, just after its reply was queued.
    EXPECT_TRUE(wait_until([&] { return running_requests(server, page.id) == 0; }))
        << running_requests(server, page.id) << " entries left after " << kRequests << " finished requests";

    page.ws.reset();  // the connection ends: its table goes with it
    EXPECT_TRUE(wait_until([&] { return !server.clients.request_tasks.contains(page.id); }));
}

// The page floods requests and never reads a reply, through a small receive buffer: the loop is
// reading, answering or stuck in a write it cannot finish when the shutdown comes.
TEST(ClientSocket, TheShutdownEndsAConnectionBusyWithAPageThatReadsNothing) {
    constexpr int kSentBeforeTheShutdown = 2000;
    TovServer server;
    rt::Runtime runtime(2);
    tcp::acceptor acceptor(runtime.executor(), tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    rt::spawn(runtime.executor(), accept_page(server, &acceptor, runtime.executor()));
    auto connected = runtime.block_on(connect_page(acceptor.local_endpoint(), 4096));
    ASSERT_TRUE(connected) << connected.error().message;
    auto sent = std::make_shared<std::atomic<int>>(0);
    rt::spawn(runtime.executor(), flood(connected->ws, sent));
    ASSERT_TRUE(wait_until([&] { return sent->load() >= kSentBeforeTheShutdown; })) << sent->load() << " sent";

    close_all_connections(server);
    EXPECT_TRUE(wait_until([&] { return server.clients.handlers() == 0; }))
        << server.clients.handlers() << " connection loop(s) still running";
    EXPECT_FALSE(server.clients.request_tasks.contains(connected->id));
}

}  // namespace
}  // namespace vantrel::tov
