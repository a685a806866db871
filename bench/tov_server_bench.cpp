// tov-subsystem against a bare Boost.Beast server (tov_server/bare_server.h) that answers the
// same requests with the same bytes: GET "/debug/ping" throughput, through wrk and through the
// built-in clients, and "/ws" request/reply latency, each at 1, 4, 16 and 64 keep-alive
// connections. Both servers run the same number of worker threads: BENCH_TOV_THREADS, else
// one per processor. Each round measures every figure of both servers, one right after the
// other, and the server that goes first alternates; a figure is the median over the rounds,
// with the lowest and the highest round beside it.
//   tov_server_bench [rounds] [seconds per measurement]
// bench/run runs it in a network namespace of its own, where port 4875 is free.
#include <signal.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "summary.h"
#include "support/process_memory.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"
#include "tov_server/bare_server.h"
#include "tov_server/load_clients.h"
#include "tov_server/server_process.h"
#include "tov_server/wrk.h"

using namespace vantrel;
using namespace vantrel::bench;
using namespace std::chrono_literals;

namespace {

constexpr unsigned short kTovPort = 4875;
// The order matters: the growth figures divide the last entry's rate by the first's, and their
// printed titles say 1 to 64.
constexpr std::array kConnections = {1, 4, 16, 64};
// Index 0 is tov-subsystem and index 1 the bare server, here as in kSidePorts, Table and the
// memory and growth arrays.
constexpr std::array<const char*, 2> kSideNames = {"tov-subsystem", "bare Beast"};
constexpr std::array<unsigned short, 2> kSidePorts = {kTovPort, kBarePort};
// The fixed load after which the memory is read again.
constexpr int kCountedSocketRequests = 10000;
constexpr int kCountedExchanges = 1000;

// One server's figures at one number of connections, a value per round.
struct Figures {
    // Rates are in requests per second and percentiles in microseconds. Without wrk its three
    // samples stay empty, which the printing functions take as a reason to skip the row.
    Samples wrk_rate, wrk_p50, wrk_p99;
    Samples rate;
    Samples socket_p50, socket_p99;
};

// Per number of connections, per server (tov-subsystem, then bare).
using Table = std::array<std::array<Figures, 2>, kConnections.size()>;

unsigned worker_threads() {
    if (const char* t = std::getenv("BENCH_TOV_THREADS"); t && *t) return static_cast<unsigned>(std::atoi(t));
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Client threads for a load: as many as the connections, at most half the processors.
int client_threads(int connections) {
    // On 8 processors, 1 connection gets 1 thread and 64 get 4; on a single processor the halving
    // gives 0, raised to 1.
    return std::min(connections, static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2)));
}

[[noreturn]] void give_up(const std::string& why, const ServerProcess* tov) {
    std::fprintf(stderr, "tov_server_bench: %s\n", why.c_str());
    if (tov) std::fprintf(stderr, "tov-subsystem's last log lines:\n%s", tov->error_tail().c_str());
    // Ends the process at once without running destructors, so no ServerProcess kills its server
    // here; the closing of the input pipe is what ends the bare server's read loop.
    std::_Exit(1);
}

// measure selects which Samples of a Figures to print, so one function serves the rates and the
// latencies. The ratio is tov-subsystem's median over the bare server's: above 1 is better for a
// rate and worse for a latency.
void print_measure(const char* title, const Table& table, Samples Figures::*measure, int decimals) {
    std::printf("%s\n  %-12s %-28s %-28s %s\n", title, "connections", kSideNames[0], kSideNames[1], "ratio");
    for (std::size_t c = 0; c < kConnections.size(); ++c) {
        const auto& tov = table[c][0].*measure;
        const auto& bare = table[c][1].*measure;
        if (tov.empty()) continue;
        std::printf("  %-12d %-28s %-28s %.2f\n", kConnections[c], median_and_spread(tov, decimals).c_str(),
                    median_and_spread(bare, decimals).c_str(), tov.median() / bare.median());
    }
}

// measure is a format string whose {} takes the number of connections. It arrives as a parameter,
// so fmt cannot check it at compile time and needs runtime().
void summarize(const char* measure, const Table& table, Samples Figures::*figure, int decimals) {
    for (std::size_t c = 0; c < kConnections.size(); ++c)
        if (!(table[c][0].*figure).empty())
            print_summary(fmt::format(fmt::runtime(measure), kConnections[c]), table[c][0].*figure,
                          table[c][1].*figure, decimals);
}

}  // namespace

int main(int argc, char** argv) {
    // The benchmark starts itself again as the bare server: argv[2] is the thread count and
    // argv[3] onward the replies, as replies_to_args laid them out. With argc at 3 the list is
    // empty and replies_from_args rejects it.
    if (argc > 2 && std::string_view(argv[1]) == "--bare-server") {
        auto replies = replies_from_args(std::vector<std::string>(argv + 3, argv + argc));
        if (!replies) give_up(replies.error().message, nullptr);
        // Blocks until the parent closes this process's standard input.
        return run_bare_server(static_cast<unsigned>(std::atoi(argv[2])), *replies);
    }
    ::signal(SIGPIPE, SIG_IGN);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const unsigned threads = worker_threads();

    // Declared before the servers, so it is destroyed after them.
    testing::TempDir resources("tov-server-bench");
    process::SpawnSpec tov_spec{.program = testing::tov_subsystem_path(),
                                .args = {"--resource-dir", resources.path().string()},
                                .env_set = {{"TOV_WORKER_THREADS", std::to_string(threads)}}};
    auto tov = ServerProcess::start(tov_spec);
    if (!tov) give_up("cannot start tov-subsystem: " + tov.error().message, nullptr);
    if (auto ready = (*tov)->wait_for_line("\"event\":\"ready\"", 30s); !ready)
        give_up("tov-subsystem: " + ready.error().message, tov->get());
    // Taken before the bare server exists, since its command line carries these answers.
    auto replies = capture_replies(kTovPort);
    if (!replies) give_up("tov-subsystem's answers: " + replies.error().message, tov->get());

    // Names the running executable, whatever path it was started by.
    process::SpawnSpec bare_spec{.program = "/proc/self/exe", .args = {"--bare-server", std::to_string(threads)}};
    for (auto& arg : replies_to_args(*replies)) bare_spec.args.push_back(std::move(arg));
    auto bare = ServerProcess::start(bare_spec);
    if (!bare) give_up("cannot start the bare server: " + bare.error().message, tov->get());
    if (auto ready = (*bare)->wait_for_line("ready", 30s); !ready)
        give_up("the bare server: " + ready.error().message + "\n" + (*bare)->error_tail(), tov->get());
    // Checks the whole way through the arguments and the bare server: fields in order, body,
    // greeting and reply must compare equal, or the figures would compare different work.
    if (auto same = capture_replies(kBarePort); !same || *same != *replies)
        give_up("the bare server does not answer with tov-subsystem's bytes", tov->get());

    // A missing wrk is no error; its figures are left out below and those of the built-in clients
    // remain.
    const bool with_wrk = wrk_available().has_value();
    std::printf("tov-subsystem against a bare Beast server, %u worker threads each, %d alternating rounds of %d s "
                "per figure;\nfigures are medians over the rounds (lowest-highest round)\n",
                threads, rounds, seconds);
    std::printf("GET /debug/ping answer: %zu header fields, %zu body bytes; /ws reply: %zu bytes\n",
                replies->ping_fields.size(), replies->ping_body.size(), replies->socket_reply.size());
    if (!with_wrk) std::printf("wrk is not installed: no figures from the outside load generator\n");
    std::fflush(stdout);

    // tov-subsystem's resident memory before and after a fixed number of requests, once per
    // round; each round starts where the last one left it, so growth shows round by round.
    std::array<Samples, 2> memory_before, memory_after;
    // Reads both servers first, then loads them one after the other, then reads both again. 10000
    // requests at 100 per connection make 100 /ws connections, followed by 1000 connections with
    // one GET apiece, so setting up and closing connections is part of the load.
    const auto measure_memory = [&] {
        const auto leave_none = [](int) { return false; };
        memory_before[0].add(test_support::settled_tree_rss_mib((*tov)->pid(), leave_none));
        memory_before[1].add(test_support::settled_tree_rss_mib((*bare)->pid(), leave_none));
        for (std::size_t side = 0; side < 2; ++side)
            if (auto sent = counted_requests(kSidePorts[side], kCountedSocketRequests, 100, kCountedExchanges); !sent)
                give_up(std::string(kSideNames[side]) + ": counted requests: " + sent.error().message, tov->get());
        memory_after[0].add(test_support::settled_tree_rss_mib((*tov)->pid(), leave_none));
        memory_after[1].add(test_support::settled_tree_rss_mib((*bare)->pid(), leave_none));
    };

    Table table;
    std::array<Samples, 2> wrk_growth, growth;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < kConnections.size(); ++c) {
            const int connections = kConnections[c];
            // The port stays 0 here; the turns below copy base and fill it in for their side. The
            // warm-up keeps its default of 250 ms.
            const Load base{.connections = connections, .threads = client_threads(connections),
                            .measured = std::chrono::seconds(seconds)};
            // Every figure of both servers, one right after the other.
            const std::size_t turn = static_cast<std::size_t>(round) + c;
            // turn goes up by one with the round and with the position of the connection count, so
            // round 0 at 4 connections and round 1 at 1 connection both have turn 1. The first
            // place thus changes within a round as well as between rounds.
            if (with_wrk)
                in_turns(2, turn, [&](std::size_t side) {
                    auto figures = run_wrk(kSidePorts[side], connections, base.threads, seconds);
                    if (!figures) give_up(std::string(kSideNames[side]) + ": " + figures.error().message, tov->get());
                    table[c][side].wrk_rate.add(figures->requests_per_second);
                    table[c][side].wrk_p50.add(figures->p50_us);
                    table[c][side].wrk_p99.add(figures->p99_us);
                });
            in_turns(2, turn, [&](std::size_t side) {
                Load load = base;
                load.port = kSidePorts[side];
                auto rate = ping_throughput(load);
                if (!rate) give_up(std::string(kSideNames[side]) + ": GET: " + rate.error().message, tov->get());
                table[c][side].rate.add(*rate);
            });
            in_turns(2, turn, [&](std::size_t side) {
                Load load = base;
                load.port = kSidePorts[side];
                auto trips = socket_round_trips(load);
                if (!trips) give_up(std::string(kSideNames[side]) + ": /ws: " + trips.error().message, tov->get());
                // The percentiles are taken over one round's trips from all connections together;
                // the table keeps one value per round, and the reports take the median of those.
                Samples all;
                for (double us : *trips) all.add(us);
                table[c][side].socket_p50.add(all.percentile(0.5));
                table[c][side].socket_p99.add(all.percentile(0.99));
            });
        }
        // back() is the value this round has just added, so the growth is taken after the loop
        // over the connections. It pairs rates of the same round: 20000 at 1 connection and 90000
        // at 64 give 4.5. The median of these ratios need not equal the ratio of the medians.
        for (std::size_t side = 0; side < 2; ++side) {
            const auto& one = table.front()[side];
            const auto& most = table.back()[side];
            if (with_wrk) wrk_growth[side].add(most.wrk_rate.values().back() / one.wrk_rate.values().back());
            growth[side].add(most.rate.values().back() / one.rate.values().back());
        }
        // Comes after the timed loads of the round, so the reading before the counted requests
        // includes what those loads left allocated.
        measure_memory();
        std::fprintf(stderr, "round %d of %d done\n", round + 1, rounds);
    }

    if (with_wrk) {
        print_measure("GET /debug/ping through wrk (requests/s)", table, &Figures::wrk_rate, 0);
        print_measure("GET /debug/ping through wrk, latency p50 (us)", table, &Figures::wrk_p50, 1);
        print_measure("GET /debug/ping through wrk, latency p99 (us)", table, &Figures::wrk_p99, 1);
    }
    print_measure("GET /debug/ping through the built-in client (requests/s)", table, &Figures::rate, 0);
    print_measure("/ws request/reply latency p50 (us)", table, &Figures::socket_p50, 1);
    print_measure("/ws request/reply latency p99 (us)", table, &Figures::socket_p99, 1);
    std::printf("resident memory (MiB) before and after %d /ws requests and %d GET exchanges, per round\n",
                kCountedSocketRequests, kCountedExchanges);
    // Both arrays got one value per measure_memory call, so r is the round and pairs a reading
    // before with the one after.
    for (std::size_t side = 0; side < 2; ++side) {
        std::printf("  %-14s", kSideNames[side]);
        for (std::size_t r = 0; r < memory_before[side].values().size(); ++r)
            std::printf(" %.1f->%.1f", memory_before[side].values()[r], memory_after[side].values()[r]);
        std::printf("\n");
    }
    std::printf("throughput growth from 1 to 64 connections (x)\n");
    if (with_wrk)
        std::printf("  wrk:       %s %s, bare Beast %s\n", kSideNames[0], median_and_spread(wrk_growth[0], 2).c_str(),
                    median_and_spread(wrk_growth[1], 2).c_str());
    std::printf("  built-in:  %s %s, bare Beast %s\n", kSideNames[0], median_and_spread(growth[0], 2).c_str(),
                median_and_spread(growth[1], 2).c_str());

    // The same samples once more through print_summary, a call per figure and number of
    // connections; wrk's are skipped when it is absent.
    if (with_wrk) {
        summarize("GET /debug/ping req/s, wrk, {} conn", table, &Figures::wrk_rate, 0);
        print_summary("GET req/s growth 1 to 64 conn, wrk (x)", wrk_growth[0], wrk_growth[1], 2);
    }
    summarize("GET /debug/ping req/s, built-in client, {} conn", table, &Figures::rate, 0);
    print_summary("GET req/s growth 1 to 64 conn, built-in client (x)", growth[0], growth[1], 2);
    summarize("/ws latency p50 us, {} conn", table, &Figures::socket_p50, 1);
    summarize("/ws latency p99 us, {} conn", table, &Figures::socket_p99, 1);
    print_summary(fmt::format("RSS MiB before {} /ws requests and {} GET exchanges", kCountedSocketRequests,
                              kCountedExchanges),
                  memory_before[0], memory_before[1], 1);
    print_summary(fmt::format("RSS MiB after {} /ws requests and {} GET exchanges", kCountedSocketRequests,
                              kCountedExchanges),
                  memory_after[0], memory_after[1], 1);

    (*tov)->stop("{\"event\":\"stop\"}\n", 15s);
    (*bare)->stop("", 15s);
    // Both servers have been stopped and waited for by now, tov-subsystem by its stop message and
    // the end of its input, the bare server by the end of its input alone; each had 15 s before a
    // kill.
    return 0;
}
