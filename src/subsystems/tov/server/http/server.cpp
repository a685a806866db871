#include "subsystems/tov/server/http/server.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "runtime/task.h"
#include "subsystems/tov/server/http/http_session.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/shutdown.h"
#include "subsystems/tov/server/tov_server.h"

namespace vantrel::tov {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// How long the accept loop rests when the process (or the system) has no descriptor left for a
// new connection: the pending connection stays queued and makes the listener ready again at
// once, so retrying at once would only spin. A connection that ends meanwhile frees one.
constexpr std::chrono::milliseconds kAcceptBackoff{100};

bool out_of_descriptors(const boost::system::error_code& ec) {
    return ec == boost::system::error_code(EMFILE, boost::system::system_category()) ||
           ec == boost::system::error_code(ENFILE, boost::system::system_category());
}

std::string endpoint_text(const tcp::endpoint& e) { return fmt::format("{}:{}", e.address().to_string(), e.port()); }

ErrorOr<void> bind_listener(tcp::acceptor& acceptor, const tcp::endpoint& at) {
    boost::system::error_code ec;
    acceptor.open(at.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(128, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    return {};
}

asio::awaitable<void> accept_loop(std::shared_ptr<tcp::acceptor> acceptor, std::shared_ptr<ServerContext> ctx) {
    for (;;) {
        auto [ec, socket] = co_await acceptor->async_accept(asio::make_strand(ctx->next_executor()),
                                                            asio::as_tuple(asio::use_awaitable));
        if (ec) {
            if (ec == asio::error::operation_aborted || !acceptor->is_open()) co_return;
            if (out_of_descriptors(ec)) {
                asio::steady_timer rest(acceptor->get_executor(), kAcceptBackoff);
                auto [waited] = co_await rest.async_wait(asio::as_tuple(asio::use_awaitable));
                if (waited) co_return;
            }
            continue;  // a failed accept ends at most that connection
        }
        socket.set_option(tcp::no_delay(true), ec);
        // The connection's tasks all run on the strand of its socket.
        auto strand = rt::strand_of(socket.get_executor());
        rt::spawn_on(std::move(strand), run_http_session(std::move(socket), ctx));
    }
}

}  // namespace

asio::awaitable<ErrorOr<void>> serve_http(TovServer& server, AgentAppState state, rt::WatchReceiver<bool> shutdown,
                                          rt::OneshotSender<BindReport> bind_report, ExecutorSource next_executor) {
    const int pid = ::getpid();
    log::info(kServerLog, fmt::format("TOV_SERVER_INIT: starting pid={}", pid));
    auto executor = co_await asio::this_coro::executor;
    auto ctx = std::make_shared<ServerContext>(server, std::move(state), std::move(next_executor));

    auto acceptor = std::make_shared<tcp::acceptor>(asio::make_strand(executor));
    const tcp::endpoint at(asio::ip::make_address_v4(kServerAddress), kServerPort);
    if (auto bound = bind_listener(*acceptor, at); !bound) {
        std::move(bind_report).send(BindReport{bound.error().message});
        co_return make_error(bound.error());
    }
    boost::system::error_code ec;
    auto local = acceptor->local_endpoint(ec);
    if (ec) co_return make_error(Error::from_errno(ec.value()));
    log::info(kServerLog, fmt::format("TOV_SERVER_INIT: listening addr={} pid={}", endpoint_text(local), pid));
    std::move(bind_report).send(BindReport{local});

    auto accepting = rt::spawn(acceptor->get_executor(), accept_loop(acceptor, ctx));
    co_await shutdown_signal(server, std::move(shutdown), pid);

    // Stop accepting, then let every open HTTP connection finish its request and close.
    accepting.abort();
    co_await accepting.join();
    acceptor->close(ec);
    ctx->connections.stop_all();
    co_await ctx->connections.wait_until_empty();
    log::info(kServerLog, fmt::format("TOV_SERVER_INIT: stopped addr={} pid={}", endpoint_text(local), pid));
    co_return ErrorOr<void>{};
}

}  // namespace vantrel::tov
