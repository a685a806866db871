/*
 * Runs wrk as a child process and turns its text report into three numbers. run_wrk passes the
 * arguments to wrk_output, which collects the report until wrk has exited, and parse_wrk_report
 * then picks lines by their first word. A failure in one of these steps comes back as an error, so
 * the figures are returned whole or not at all.
 */
#include "tov_server/wrk.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "runtime/spawn/spawn.h"
#include "tov_server/replies.h"

namespace vantrel::bench {

namespace {

// The standard output of wrk with `args`, once it has exited; its errors go to ours.
ErrorOr<std::string> wrk_output(std::vector<std::string> args) {
    process::SpawnSpec spec{.program = "wrk", .args = std::move(args)};
    spec.out = process::Stdio::pipe;
    auto child = TRY(process::spawn(spec));
    auto out = child.take_stdout();
    std::string text;
    char buffer[4096];
    // Read to the end before the wait: with the pipe full, wrk would block on its output and never
    // exit.
    for (ssize_t n; (n = ::read(out.get(), buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    auto status = TRY(child.wait());
    if (!status.success()) return make_error("wrk failed: " + text);
    return text;
}

// "31.89us", "1.04ms", "2.00s" in microseconds.
std::optional<double> duration_us(const std::string& text) {
    // strtod leaves end at the unit: "1.04ms" gives 1.04 and "ms", hence 1040. Without a number,
    // end stays at the start, no unit matches, and the result is empty.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    const std::string_view unit(end);
    if (unit == "us") return value;
    if (unit == "ms") return value * 1e3;
    if (unit == "s") return value * 1e6;
    return std::nullopt;
}

}  // namespace

ErrorOr<void> wrk_available() {
    // wrk prints its version and usage and exits with a failure status: that it ran is enough.
    auto child = TRY(process::spawn(process::SpawnSpec{.program = "wrk", .args = {"-v"}, .err = process::Stdio::null}));
    TRY(child.wait());
    return {};
}

ErrorOr<WrkFigures> run_wrk(unsigned short port, int connections, int threads, int seconds) {
    const auto report = TRY(wrk_output({"--threads", std::to_string(threads), "--connections", std::to_string(connections),
                                        "--duration", std::to_string(seconds) + "s", "--latency", "--header",
                                        std::string("Host: ") + kHost,
                                        "http://127.0.0.1:" + std::to_string(port) + kPingTarget}));
    return parse_wrk_report(report);
}

ErrorOr<WrkFigures> parse_wrk_report(std::string_view report) {
    WrkFigures figures;
    bool rate = false, p50 = false, p99 = false;
    std::istringstream lines{std::string(report)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        // These lines appear when wrk saw failures, and a rate measured along with them would not
        // be comparable.
        if (first == "Socket" || first == "Non-2xx") return make_error("wrk: " + line);
        if (first == "Requests/sec:") {
            figures.requests_per_second = std::strtod(second.c_str(), nullptr);
            rate = true;
        } else if (first == "50%" || first == "99%") {
            auto us = duration_us(second);
            if (!us) return make_error("wrk: cannot read " + line);
            (first == "50%" ? figures.p50_us : figures.p99_us) = *us;
            (first == "50%" ? p50 : p99) = true;
        }
    }
    // The three flags tell a missing line from a figure of zero.
    if (!rate || !p50 || !p99) return make_error("wrk's report lacks a figure:\n" + std::string(report));
    return figures;
}

}  // namespace vantrel::bench
