// The built-in load generator: keep-alive connections, each sending its next request once the
// reply to the last one is in, spread over a few client threads with an io_context each. The
// requests are those of replies.h, the same bytes for both servers.
#pragma once

#include <chrono>
#include <vector>

#include "base/error.h"
#include "tov_server/replies.h"

namespace vantrel::bench {

struct Load {
    unsigned short port = 0;
    int connections = 1;
    int threads = 1;
    std::chrono::milliseconds warm_up{250};  // connected and busy, not counted
    std::chrono::milliseconds measured{2000};
};

// GET "/debug/ping" requests answered per second.
ErrorOr<double> ping_throughput(const Load& load);

// The time of each "/ws" request/reply round trip of the measured time, in microseconds.
ErrorOr<std::vector<double>> socket_round_trips(const Load& load);

// `requests` "/ws" requests, `per_connection` on each "/ws" connection, then `exchanges` GET
// "/debug/ping" exchanges, each on a connection of its own; one after the other.
ErrorOr<void> counted_requests(unsigned short port, int requests, int per_connection, int exchanges);

// The server's answers to one GET "/debug/ping" and to one "/ws" request.
ErrorOr<Replies> capture_replies(unsigned short port);

}  // namespace vantrel::bench
