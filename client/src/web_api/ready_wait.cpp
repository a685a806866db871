#include "web_api/ready_wait.h"

#include <functional>
#include <string>
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/error.hpp>

#include "base/text/percent_encoding.h"
#include "web_api/ready_connection.h"

namespace vantrel::client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

constexpr std::string_view readiness_text = "on_ready";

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
    ReadyConnection connection(co_await asio::this_coro::executor);
    error = co_await connection.connect(asio::ip::tcp::endpoint(address, options.port));
    if (error) {
        report("could not connect", error);
        co_return false;
    }

    // The server checks that Host names it exactly.
    const std::string host = options.address + ":" + std::to_string(options.port);
    error = co_await connection.handshake(host, options.target, options.receive_limit);
    settled();
    if (error == beast::error::timeout) co_return false;
    if (error) {
        report("the upgrade failed", error);
        connection.reset();
        co_return false;
    }

    // Every frame that arrives, pings and pongs included, starts the silence anew; a close
    // message from the server ends the wait without a word and without a close message back.
    ReadyMessage message;
    for (;;) {
        error = co_await connection.read(message, options.receive_limit);
        if (error) {
            report("no readiness", error);
            break;
        }
        if (message.kind == ReadyMessage::Kind::close) break;
        if (message.size == readiness_text.size() && message.start == readiness_text) {
            connection.reset();
            co_return true;
        }
    }
    connection.reset();
    co_return false;
}

}  // namespace vantrel::client
