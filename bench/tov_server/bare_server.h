// The baseline of the server benchmark: a bare Boost.Beast server built the usual way, one
// io_context per worker thread with each connection on one of them in turn, keep-alive and
// TCP_NODELAY like tov-subsystem's, and no routing, guards, registry or logging. It answers
// every HTTP request with `replies`' GET "/debug/ping" answer and every WebSocket message
// with `replies`' socket reply, after the same greeting.
#pragma once

#include "tov_server/replies.h"

namespace vantrel::bench {

inline constexpr unsigned short kBarePort = 4876;

// Serves on 127.0.0.1:kBarePort with `threads` workers; prints "ready" on standard output
// once it listens, and returns once standard input ends. The exit status of the process.
int run_bare_server(unsigned threads, const Replies& replies);

}  // namespace vantrel::bench
