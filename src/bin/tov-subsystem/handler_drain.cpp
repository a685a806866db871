/*
 * Holds up the shutdown until the socket endpoints report no running handlers or the time limit
 * passes. Each round arms the drain signal, counts the handlers and then sleeps until the signal
 * or the timer wakes it. A wake-up proves nothing by itself: only a new count of zero ends the
 * wait as drained.
 */
#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "bin/tov-subsystem/run_subsystem.h"
#include "runtime/select.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/tov_server.h"
#include "subsystems/tov/server/ws/socket_endpoint.h"

namespace vantrel::tov {

namespace asio = boost::asio;

namespace {

// The host kills a child that has not stopped 10 s after its stop message; the drain gives
// up well before, so "stopped" is still written when a connection never ends.
constexpr std::chrono::seconds kDrainLimit{6};

struct HandlerCounts {
    bool any = false;
    std::string text;  // "ws_handlers=1 agent_handlers=0 ...", endpoint by endpoint
};

// Asks each table once, so the decision and the logged text rest on the same numbers.
HandlerCounts running_handlers(const std::vector<EndpointTables*>& endpoints) {
    HandlerCounts counts;
    for (const auto* tables : endpoints) {
        auto count = tables->handlers();
        counts.any = counts.any || count != 0;
        counts.text += fmt::format("{}{}_handlers={}", counts.text.empty() ? "" : " ", tables->name(), count);
    }
    return counts;
}

}  // namespace

asio::awaitable<void> wait_for_handler_drain(TovServer& server) {
    // Made once, outside the loop, so the 6 s cover the whole drain and wake-ups do not extend
    // them.
    asio::steady_timer limit(co_await asio::this_coro::executor, kDrainLimit);
    const auto endpoints = socket_endpoint_tables(server);
    for (;;) {
        // Armed before the count, so that a handler ending between the count and the wait is not
        // missed.
        auto armed = server.drain.signal().arm();
        auto running = running_handlers(endpoints);
        if (!running.any) {
            log::info(kSocketLog, "WS_SHUTDOWN: all handlers drained");
            co_return;
        }
        log::info(kSocketLog, "WS_SHUTDOWN: waiting for handlers to drain " + running.text);
        auto result = co_await rt::select(armed.async_wait(asio::deferred), limit.async_wait(asio::deferred));
        // When both have fired, the loop counts once more before giving up; the timer has expired
        // by then, so a further wait on it ends at once.
        if (result.template get<1>() && !result.template get<0>()) {
            log::warn(kSocketLog, "WS_SHUTDOWN: drain time limit reached " + running_handlers(endpoints).text);
            co_return;
        }
    }
}

}  // namespace vantrel::tov
