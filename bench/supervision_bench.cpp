// The process manager and the spawn module against a plain posix_spawn of the same
// cooperative child (a shell that prints its ready line at once and exits on the stop
// message), in the same run: from the spawn to the ready line read (for the manager, to its
// readiness outcome), and from the stop request to the reaped exit.
// Each round starts the child `per_round` times on each side, the sides taking turns and the
// side that goes first rotating; a round's figure is its median, and the figures printed are
// the medians over the rounds with the lowest and highest round.
//   supervision_bench [rounds] [per_round]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/spawn/spawn.h"
#include "runtime/runtime.h"
#include "summary.h"
#include "system/supervision/process_manager.h"

extern char** environ;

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

// Reads until the ready line has come.
void read_ready_line(int fd) {
    std::string seen;
    char buffer[4096];
    while (seen.find('\n') == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) std::abort();
        seen.append(buffer, static_cast<std::size_t>(n));
    }
}

void send_stop(int fd) {
    if (::write(fd, stop_message.data(), stop_message.size()) < 0) std::abort();
}

// What a program that only wants the child would write: two pipes and posix_spawn.
Sample posix_spawn_round() {
    int to_child[2], from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) std::abort();
    const auto t0 = Clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    read_ready_line(from_child[0]);
    const auto t1 = Clock::now();
    send_stop(to_child[1]);
    ::close(to_child[1]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) std::abort();
    const auto t2 = Clock::now();
    ::close(from_child[0]);
    return {micros(t1 - t0), micros(t2 - t1)};
}

Sample spawn_module_round() {
    process::SpawnSpec what{.program = "/bin/sh", .args = {"-c", script}};
    what.in = process::Stdio::pipe;
    what.out = process::Stdio::pipe;
    const auto t0 = Clock::now();
    auto child = process::spawn(what);
    if (!child) std::abort();
    UniqueFd in = child->take_stdin();
    UniqueFd out = child->take_stdout();
    read_ready_line(out.get());
    const auto t1 = Clock::now();
    send_stop(in.get());
    in = {};
    if (!child->wait()) std::abort();
    const auto t2 = Clock::now();
    return {micros(t1 - t0), micros(t2 - t1)};
}

boost::asio::awaitable<Sample> supervised_round(system::ProcessManager* manager) {
    system::ProcessSpec what = system::ProcessSpec::for_program("/bin/sh");
    what.args = {"-c", script};
    what.readiness = system::Readiness{system::Readiness::JsonEvent{"ready", 10s}};
    what.stop_message = stop_message;
    const auto t0 = Clock::now();
    std::optional<rt::Sender<system::ProcessEvent>> no_observer;
    auto id = co_await system::start_managed_process(manager, std::move(what), std::move(no_observer));
    if (!id) std::abort();
    const auto t1 = Clock::now();
    auto stopped = co_await system::stop_managed_process_and_wait(manager, *id);
    if (!stopped) std::abort();
    const auto t2 = Clock::now();
    manager->processes.erase(*id);
    co_return Sample{micros(t1 - t0), micros(t2 - t1)};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int per_round = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    rt::Runtime runtime{2};
    system::ProcessManager manager;
    constexpr std::array<const char*, 3> names = {"posix_spawn", "spawn module", "supervised"};
    auto take = [&](std::size_t side) {
        if (side == 0) return posix_spawn_round();
        if (side == 1) return spawn_module_round();
        return runtime.block_on(supervised_round(&manager));
    };
    std::array<bench::Samples, 3> start, stop;
    for (int round = 0; round < rounds; ++round) {
        std::array<bench::Samples, 3> round_start, round_stop;
        for (int i = 0; i < per_round; ++i)
            bench::in_turns(names.size(), static_cast<std::size_t>(round * per_round + i), [&](std::size_t side) {
                const Sample sample = take(side);
                round_start[side].add(sample.start_us);
                round_stop[side].add(sample.stop_us);
            });
        for (std::size_t side = 0; side < names.size(); ++side) {
            start[side].add(round_start[side].median());
            stop[side].add(round_stop[side].median());
        }
    }
    std::printf("child supervision, /bin/sh started %d times on each side: medians of %d rounds (lowest-highest)\n",
                rounds * per_round, rounds);
    for (std::size_t side = 0; side < names.size(); ++side)
        std::printf("  %-13s spawn to ready %-26s stop to reaped exit %s us\n", names[side],
                    (bench::median_and_spread(start[side], 1) + " us").c_str(),
                    bench::median_and_spread(stop[side], 1).c_str());
    bench::print_summary("spawn to ready us, spawn module vs posix_spawn", start[1], start[0], 1);
    bench::print_summary("spawn to ready us, supervised vs posix_spawn", start[2], start[0], 1);
    bench::print_summary("stop to reaped exit us, supervised vs posix_spawn", stop[2], stop[0], 1);
    return 0;
}
