// The readiness wait: one WebSocket connection to the local server's "/ready" socket, held
// until the server says "on_ready" (8 bytes, text or binary, compared exactly). Every other
// outcome is a fallback: a refused connection, a failed or unanswered upgrade, a close from the
// server, a read error, or a silence as long as the receive limit (every frame that arrives,
// pings included, starts the limit anew). Nothing is retried; the connection is reset, never
// closed with a close message of its own.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

namespace vantrel::client {

struct ReadyWaitOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 4875;
    std::string target = "/ready";
    std::chrono::milliseconds receive_limit{10'000};
};

struct ReadyWaitHooks {
    // Once per wait, when the upgrade has been answered or has failed (or no connection was
    // made): from then on the server knows the origin the target registered.
    std::function<void()> upgrade_settled;
    // The one diagnostic line of a wait that ended with an error.
    std::function<void(const std::string& line)> report;
};

// "/ready?origin=<origin, percent-encoded>", or "/ready" without an origin.
std::string ready_target(std::string_view origin);

// True when "on_ready" arrived; false for every fallback.
boost::asio::awaitable<bool> wait_for_readiness(ReadyWaitOptions options, ReadyWaitHooks hooks);

}  // namespace vantrel::client
