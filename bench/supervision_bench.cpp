// The process manager against a bare spawn-and-wait of the same cooperative child, in the
// same run: from the spawn to the readiness outcome (the child prints its ready line at
// once, so the difference is the cost of noticing it through the supervisor), and from
// the stop request to the reaped exit.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/process/spawn.h"
#include "runtime/runtime.h"
#include "system/process/process_manager.h"

using Clock = std::chrono::steady_clock;
using namespace vantrel;
using namespace std::chrono_literals;

namespace {

const char* const script = "echo '{\"event\":\"ready\"}'; read line; exit 0";
const std::string stop_message = "{\"event\":\"stop\"}\n";

struct Sample {
    double start_us = 0;
    double stop_us = 0;
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Sample bare_round() {
    process::SpawnSpec what{.program = "/bin/sh", .args = {"-c", script}};
    what.in = process::Stdio::pipe;
    what.out = process::Stdio::pipe;
    Sample sample;
    const auto t0 = Clock::now();
    auto child = process::spawn(what);
    if (!child) std::abort();
    process::UniqueFd in = child->take_stdin();
    process::UniqueFd out = child->take_stdout();
    std::string seen;
    char buffer[4096];
    while (seen.find('\n') == std::string::npos) {
        const ssize_t n = ::read(out.get(), buffer, sizeof buffer);
        if (n <= 0) std::abort();
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    const auto t1 = Clock::now();
    if (::write(in.get(), stop_message.data(), stop_message.size()) < 0) std::abort();
    in = {};
    if (!child->wait()) std::abort();
    const auto t2 = Clock::now();
    sample.start_us = micros(t1 - t0);
    sample.stop_us = micros(t2 - t1);
    return sample;
}

boost::asio::awaitable<Sample> supervised_round(system::ProcessManager* manager) {
    system::ProcessSpec what = system::ProcessSpec::for_program("/bin/sh");
    what.args = {"-c", script};
    what.readiness = system::Readiness{system::Readiness::JsonEvent{"ready", 10s}};
    what.stop_message = stop_message;
    Sample sample;
    const auto t0 = Clock::now();
    std::optional<rt::Sender<system::ProcessEvent>> no_observer;
    auto id = co_await system::start_managed_process(manager, std::move(what), std::move(no_observer));
    if (!id) std::abort();
    const auto t1 = Clock::now();
    auto stopped = co_await system::stop_managed_process_and_wait(manager, *id);
    if (!stopped) std::abort();
    const auto t2 = Clock::now();
    manager->processes.erase(*id);
    sample.start_us = micros(t1 - t0);
    sample.stop_us = micros(t2 - t1);
    co_return sample;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    rt::Runtime runtime{2};
    system::ProcessManager manager;
    std::vector<double> bare_start, bare_stop, sup_start, sup_stop;
    // Interleaved, so that both see the same machine.
    for (int i = 0; i < rounds; ++i) {
        const Sample bare = bare_round();
        bare_start.push_back(bare.start_us);
        bare_stop.push_back(bare.stop_us);
        const Sample supervised = runtime.block_on(supervised_round(&manager));
        sup_start.push_back(supervised.start_us);
        sup_stop.push_back(supervised.stop_us);
    }
    const double bs = median(bare_start), ss = median(sup_start), bp = median(bare_stop), sp = median(sup_stop);
    std::printf("child supervision, %d rounds of /bin/sh (medians)\n", rounds);
    std::printf("  spawn to ready:     supervised %8.1f us   bare %8.1f us   ratio %.2f   (+%.1f us)\n", ss, bs,
                ss / bs, ss - bs);
    std::printf("  stop to reaped exit: supervised %8.1f us   bare %8.1f us   ratio %.2f   (+%.1f us)\n", sp, bp,
                sp / bp, sp - bp);
    return 0;
}
