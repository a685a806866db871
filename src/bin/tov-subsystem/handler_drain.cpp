#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "bin/tov-subsystem/run_subsystem.h"
#include "runtime/select.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/registry/connection_registry.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// The host kills a child that has not stopped 10 s after its stop message; the drain gives
// up well before, so "stopped" is still written when a connection never ends.
constexpr std::chrono::seconds kDrainLimit{6};

}  // namespace

asio::awaitable<void> wait_for_handler_drain() {
    asio::steady_timer limit(co_await asio::this_coro::executor, kDrainLimit);
    auto& counters = handler_counters();
    for (;;) {
        auto armed = handler_drain_signal().arm();
        auto ws = counters.ws.load(), agent = counters.agent.load(), mcp = counters.mcp.load(),
             ready = counters.ready.load();
        if (ws == 0 && agent == 0 && mcp == 0 && ready == 0) {
            log::info(kSocketLog, "WS_SHUTDOWN: all handlers drained");
            co_return;
        }
        log::info(kSocketLog, fmt::format("WS_SHUTDOWN: waiting for handlers to drain ws_handlers={} agent_handlers={} "
                                          "mcp_handlers={} ready_handlers={}",
                                          ws, agent, mcp, ready));
        auto result = co_await rt::select(armed.async_wait(asio::deferred), limit.async_wait(asio::deferred));
        if (result.template get<1>() && !result.template get<0>()) {
            log::warn(kSocketLog, fmt::format("WS_SHUTDOWN: drain time limit reached ws_handlers={} agent_handlers={} "
                                              "mcp_handlers={} ready_handlers={}",
                                              counters.ws.load(), counters.agent.load(), counters.mcp.load(),
                                              counters.ready.load()));
            co_return;
        }
    }
}

}  // namespace vantrel::tov
