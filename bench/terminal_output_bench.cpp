// A terminal session's output against a raw pseudo-terminal read, in the same run: `cat` of a
// 50 MB file through the native session service with its events (each read of at most 8192
// bytes becomes the event's JSON text, handed to a consumer thread that counts the bytes and
// gives the chunk back, as the main window does) against a plain read loop on a
// pseudo-terminal with the same child. Figures: throughput of each side (MB/s, medians over
// the rounds, the side that goes first alternating), the largest gap between two output events
// while data flows, the same under `stress-ng --cpu <processors>` when stress-ng is installed,
// and what one event costs to write against one raw read.
//   terminal_output_bench [rounds] [megabytes]
#include <algorithm>
#include <csignal>
#include <deque>
#include <optional>
#include <thread>
#include <utility>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "packages/registry/application_package_registry.h"
#include "runtime/spawn/pseudo_terminal.h"
#include "runtime/spawn/spawn.h"
#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/session_threads.h"
#include "summary.h"
#include "support/temp_dir.h"

using namespace vantrel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The raw side: the same child on a pseudo-terminal of our own, read until its output ends.
std::size_t raw_read(const fs::path& program, const fs::path& data) {
    auto terminal = vantrel::process::open_pseudo_terminal({24, 80});
    if (!terminal) std::abort();
    vantrel::process::SpawnSpec spec;
    spec.program = program.string();
    spec.args = {data.string()};
    spec.terminal = terminal->child_side.get();
    auto child = vantrel::process::spawn(spec);
    if (!child) std::abort();
    terminal->child_side.reset();
    std::array<std::byte, sdk::terminal::output_chunk_size> buffer;
    std::size_t total = 0;
    for (;;) {
        auto n = vantrel::process::read_terminal_output(terminal->master.get(), buffer);
        if (!n || *n == 0) break;
        total += *n;
    }
    (void)child->wait();
    return total;
}

// The consumer of the session's events, on a thread of its own as the main window's thread is:
// it takes each event from the session's reader (which waits once the chunks in flight are
// all untaken), counts the bytes of its "data" and the largest gap between two "data" events,
// and then gives the chunk back.
class CountingConsumer {
public:
    CountingConsumer() : thread_([this] { run(); }) {}
    ~CountingConsumer() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        arrived_.notify_all();
        thread_.join();
    }

    void on_event(std::string text, dispatch::EventTaken taken) {
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back(std::move(text), std::move(taken));
        }
        arrived_.notify_one();
    }
    void reset() {
        std::lock_guard lock(mutex_);
        bytes_ = 0;
        largest_gap_ = {};
    }
    void wait_for(std::size_t bytes) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return bytes_ >= bytes; });
    }
    double largest_gap_ms() {
        std::lock_guard lock(mutex_);
        return std::chrono::duration<double, std::milli>(largest_gap_).count();
    }

private:
    // The number of bytes in the event's "data" list: its commas and one; none when null.
    static std::size_t data_bytes(const std::string& text) {
        static constexpr std::string_view marker = R"("data":[)";
        const auto at = text.find(marker);
        if (at == std::string::npos) return 0;
        const auto from = at + marker.size();
        const auto to = text.find(']', from);
        if (to == from) return 0;
        return static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                                   text.begin() + static_cast<std::ptrdiff_t>(to), ',')) +
               1;
    }

    void run() {
        for (;;) {
            std::pair<std::string, dispatch::EventTaken> event;
            {
                std::unique_lock lock(mutex_);
                arrived_.wait(lock, [&] { return done_ || !queue_.empty(); });
                if (queue_.empty()) return;
                event = std::move(queue_.front());
                queue_.pop_front();
            }
            const std::size_t n = data_bytes(event.first);
            const auto now = Clock::now();
            {
                std::lock_guard lock(mutex_);
                if (n > 0) {
                    if (bytes_ > 0) largest_gap_ = std::max(largest_gap_, now - last_);
                    last_ = now;
                    bytes_ += n;
                }
            }
            changed_.notify_all();
            if (event.second) event.second();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable arrived_;
    std::deque<std::pair<std::string, dispatch::EventTaken>> queue_;
    bool done_ = false;
    std::size_t bytes_ = 0;
    Clock::time_point last_;
    Clock::duration largest_gap_{};
    std::thread thread_;
};

// `stress-ng --cpu <processors>` for the time of a measure, when it is installed.
class CpuLoad {
public:
    CpuLoad() {
        vantrel::process::SpawnSpec spec;
        spec.program = "stress-ng";
        spec.args = {"--cpu", std::to_string(std::thread::hardware_concurrency()), "--quiet"};
        spec.new_process_group = true;
        auto child = vantrel::process::spawn(spec);
        if (child) child_.emplace(std::move(*child));
    }
    ~CpuLoad() {
        if (!child_) return;
        (void)child_->kill_group(SIGKILL);
        (void)child_->wait();
    }
    [[nodiscard]] bool running() const { return child_.has_value(); }

private:
    std::optional<vantrel::process::Child> child_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 50;

    vantrel::testing::TempDir temp("terminal-bench");
    const fs::path package = fs::canonical(temp.path());
    const fs::path program = temp.write("cat-file", "#!/bin/sh\nexec cat \"$1\"\n", fs::perms::owner_all);
    {
        std::ofstream out(package / "data.txt", std::ios::binary);
        std::string line;
        for (std::size_t written = 0, i = 0; written < megabytes * 1'000'000; ++i, written += line.size()) {
            line = fmt::format("{:>12} the quick brown fox jumps over the lazy dog\n", i);
            out << line;
        }
    }
    const fs::path data = package / "data.txt";

    packages::ApplicationPackageRegistry registry;
    packages::RegistryTable table;
    table.emplace("bench.app", packages::RegisteredApplication{"Bench", package, package, {"terminal:open"}});
    if (!registry.replace(std::move(table))) return 1;
    CountingConsumer consumer;
    sdk::terminal::ApplicationTerminalService service([&](std::string event, dispatch::EventTaken taken) -> ErrorOr<void> {
        consumer.on_event(std::move(event), std::move(taken));
        return {};
    });

    const std::size_t expected = raw_read(program, data);  // also warms the page cache
    const auto session_round = [&](bench::Samples* mbps, bench::Samples* gaps) {
        const auto start = Clock::now();
        consumer.reset();
        auto id = service.start(registry, "bench.app",
                                {.command = "cat-file", .args = {data.string()}, .terminal_key = "k", .cols = 80, .rows = 24});
        if (!id) {
            std::fprintf(stderr, "start failed: %s\n", id.error().message.c_str());
            std::abort();
        }
        consumer.wait_for(expected);
        if (mbps) mbps->add(static_cast<double>(expected) / 1e6 / seconds_since(start));
        gaps->add(consumer.largest_gap_ms());
    };
    bench::Samples session_mbps, raw_mbps, gaps;
    for (int round = 0; round < rounds; ++round) {
        bench::in_turns(2, static_cast<std::size_t>(round), [&](std::size_t side) {
            const auto start = Clock::now();
            if (side == 0) {
                if (raw_read(program, data) != expected) std::abort();
                raw_mbps.add(static_cast<double>(expected) / 1e6 / seconds_since(start));
                return;
            }
            session_round(&session_mbps, &gaps);
        });
    }
    bench::print_summary("terminal output MB/s, session events vs raw pty read", session_mbps, raw_mbps, 1);
    std::printf("largest gap between output events ms: %s\n", bench::median_and_spread(gaps, 2).c_str());

    // The same sessions with every processor busy: the largest gap between two output events.
    bench::Samples loaded_gaps;
    {
        CpuLoad load;
        if (load.running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            for (int round = 0; round < rounds; ++round) session_round(nullptr, &loaded_gaps);
        }
    }
    if (!loaded_gaps.empty()) {
        std::printf("largest gap between output events under stress-ng --cpu %u, ms: %s\n",
                    std::thread::hardware_concurrency(), bench::median_and_spread(loaded_gaps, 2).c_str());
        bench::Samples goal;
        goal.add(100.0);
        bench::print_summary("terminal largest event gap ms under stress-ng --cpu N vs the 100 ms goal", loaded_gaps,
                             goal, 2);
    } else {
        std::printf("stress-ng is not installed: no figure under load\n");
    }

    // What one full chunk costs: building its event against reading it raw.
    std::array<std::byte, sdk::terminal::output_chunk_size> chunk;
    chunk.fill(std::byte{'x'});
    const sdk::terminal::SessionLabel label{"bench.app", 1, "k"};
    constexpr int builds = 2000;
    std::size_t sink = 0;
    const auto build_start = Clock::now();
    const sdk::ByteDataEvents events = sdk::terminal::data_events(label);
    for (int i = 0; i < builds; ++i) sink += events(chunk).size();
    const double build_us = seconds_since(build_start) * 1e6 / builds;
    const double raw_us = static_cast<double>(sdk::terminal::output_chunk_size) / (raw_mbps.median() * 1e6) * 1e6;
    std::printf("one 8192-byte event: build %.1f us, raw read and move %.1f us (%zu)\n", build_us, raw_us, sink % 2);
    return 0;
}
