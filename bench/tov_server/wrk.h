// The outside load generator: Debian's wrk, run against GET "/debug/ping" with keep-alive
// connections and the same Host header as the built-in clients.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::bench {

struct WrkFigures {
    double requests_per_second = 0;
    double p50_us = 0;
    double p99_us = 0;
};

// Whether wrk can be run (it is on PATH); otherwise why not.
ErrorOr<void> wrk_available();

ErrorOr<WrkFigures> run_wrk(unsigned short port, int connections, int threads, int seconds);

// Reads wrk's report (with --latency); an error when wrk saw socket errors or answers other
// than 2xx and 3xx, or when a figure is missing.
ErrorOr<WrkFigures> parse_wrk_report(std::string_view report);

}  // namespace vantrel::bench
