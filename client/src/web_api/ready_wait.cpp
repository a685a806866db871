#include "web_api/ready_wait.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "base/text/percent_encoding.h"

namespace vantrel::client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Socket = websocket::stream<beast::tcp_stream>;

constexpr std::string_view readiness_text = "on_ready";

// Resets the connection: unsent data is dropped and no close message is sent.
void close_socket(Socket& socket) {
    auto& tcp = beast::get_lowest_layer(socket).socket();
    boost::system::error_code ignored;
    tcp.set_option(asio::socket_base::linger(true, 0), ignored);
    tcp.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    tcp.close(ignored);
}

// Settles the upgrade exactly once, whichever way the wait ends.
struct SettleOnce {
    std::function<void()> settle;
    void operator()() {
        if (auto run = std::exchange(settle, nullptr)) run();
    }
    ~SettleOnce() { (*this)(); }
};

}  // namespace

std::string ready_target(std::string_view origin) {
    if (origin.empty()) return "/ready";
    return "/ready?origin=" + text::percent_encode_component(origin);
}

asio::awaitable<bool> wait_for_readiness(ReadyWaitOptions options, ReadyWaitHooks hooks) {
    SettleOnce settled{std::move(hooks.upgrade_settled)};
    auto report = [&hooks](std::string_view what, const boost::system::error_code& error) {
        if (hooks.report) hooks.report("readiness wait: " + std::string(what) + ": " + error.message());
    };

    boost::system::error_code error;
    const auto address = asio::ip::make_address(options.address, error);
    if (error) {
        report("bad address", error);
        co_return false;
    }
    Socket socket(co_await asio::this_coro::executor);
    auto& stream = beast::get_lowest_layer(socket);
    co_await stream.async_connect(asio::ip::tcp::endpoint(address, options.port),
                                  asio::redirect_error(asio::use_awaitable, error));
    if (error) {
        report("could not connect", error);
        co_return false;
    }

    // The server checks that Host names it exactly.
    const std::string host = options.address + ":" + std::to_string(options.port);
    stream.expires_after(options.receive_limit);
    co_await socket.async_handshake(host, options.target, asio::redirect_error(asio::use_awaitable, error));
    settled();
    if (error == beast::error::timeout) co_return false;
    if (error) {
        report("the upgrade failed", error);
        co_return false;
    }

    // Pings and pongs are data too: each starts the silence anew.
    const auto limit = options.receive_limit;
    socket.control_callback([&stream, limit](websocket::frame_type, beast::string_view) { stream.expires_after(limit); });
    beast::flat_buffer buffer;
    for (;;) {
        stream.expires_after(limit);
        buffer.clear();
        co_await socket.async_read(buffer, asio::redirect_error(asio::use_awaitable, error));
        if (error == websocket::error::closed) break;
        if (error) {
            report("no readiness", error);
            break;
        }
        if (beast::buffers_to_string(buffer.data()) == readiness_text) {
            close_socket(socket);
            co_return true;
        }
    }
    close_socket(socket);
    co_return false;
}

}  // namespace vantrel::client
