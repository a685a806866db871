// A terminal session's output against a raw pseudo-terminal read, in the same run: `cat` of a
// 50 MB file through the native session service with its events (each read of at most 8192
// bytes becomes the event's JSON form, handed to a consumer that counts the bytes) against a
// plain read loop on a pseudo-terminal with the same child. Figures: throughput of each side
// (MB/s, medians over the rounds, the side that goes first alternating), the largest gap
// between two output events while data flows, and what one event costs to build against one
// raw read.
//   terminal_output_bench [rounds] [megabytes]
#include <algorithm>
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

// The consumer of the session's events: counts the bytes and the largest gap between two
// "data" events.
class CountingConsumer {
public:
    void on_event(const json::Value& event) {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        if (event.at("kind") != "data") return;
        if (bytes_ > 0) largest_gap_ = std::max(largest_gap_, now - last_);
        last_ = now;
        bytes_ += event.at("data").size();
        changed_.notify_all();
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
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t bytes_ = 0;
    Clock::time_point last_;
    Clock::duration largest_gap_{};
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
    sdk::terminal::ApplicationTerminalService service([&](json::Value event) -> ErrorOr<void> {
        consumer.on_event(event);
        return {};
    });

    const std::size_t expected = raw_read(program, data);  // also warms the page cache
    bench::Samples session_mbps, raw_mbps, gaps;
    for (int round = 0; round < rounds; ++round) {
        bench::in_turns(2, static_cast<std::size_t>(round), [&](std::size_t side) {
            const auto start = Clock::now();
            if (side == 0) {
                if (raw_read(program, data) != expected) std::abort();
                raw_mbps.add(static_cast<double>(expected) / 1e6 / seconds_since(start));
                return;
            }
            consumer.reset();
            auto id = service.start(registry, "bench.app",
                                    {.command = "cat-file", .args = {data.string()}, .terminal_key = "k", .cols = 80, .rows = 24});
            if (!id) {
                std::fprintf(stderr, "start failed: %s\n", id.error().message.c_str());
                std::abort();
            }
            consumer.wait_for(expected);
            session_mbps.add(static_cast<double>(expected) / 1e6 / seconds_since(start));
            gaps.add(consumer.largest_gap_ms());
        });
    }
    bench::print_summary("terminal output MB/s, session events vs raw pty read", session_mbps, raw_mbps, 1);
    std::printf("largest gap between output events ms: %s\n", bench::median_and_spread(gaps, 2).c_str());

    // What one full chunk costs: building its event against reading it raw.
    std::array<std::byte, sdk::terminal::output_chunk_size> chunk;
    chunk.fill(std::byte{'x'});
    const sdk::terminal::SessionLabel label{"bench.app", 1, "k"};
    constexpr int builds = 2000;
    std::size_t sink = 0;
    const auto build_start = Clock::now();
    for (int i = 0; i < builds; ++i) sink += sdk::terminal::data_event(label, chunk).at("data").size();
    const double build_us = seconds_since(build_start) * 1e6 / builds;
    const double raw_us = static_cast<double>(sdk::terminal::output_chunk_size) / (raw_mbps.median() * 1e6) * 1e6;
    std::printf("one 8192-byte event: build %.1f us, raw read and move %.1f us (%zu)\n", build_us, raw_us, sink % 2);
    return 0;
}
