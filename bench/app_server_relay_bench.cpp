// The agent program's process layer against a bare pipe reader, in the same run: the fake
// agent program writes the same JSON lines as fast as it can, and each side reads them to the
// end of the output, from the start of the child. The process layer reads through its line
// reader on the runtime (with the UTF-8 check of every line) into a consumer coroutine, which
// takes the lines already read before it waits for more; the
// baseline reads the pipe with read(2) into an 8192-byte buffer and splits the lines itself.
// Each round runs both sides once, the side that goes first alternating; the figures are
// medians over the rounds in lines per second, with the lowest and highest round.
//   app_server_relay_bench [rounds] [lines]
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "runtime/runtime.h"
#include "runtime/spawn/spawn.h"
#include "subsystems/tov/agent/app_server_process.h"
#include "summary.h"

using Clock = std::chrono::steady_clock;
using namespace vantrel;
namespace asio = boost::asio;

namespace {

// A notification of the size the agent program sends while a turn streams.
const std::string kLine =
    R"({"method":"item/agentMessage/delta","params":{"delta":"Here is the next part of the answer, )"
    R"(with some words in it.","itemId":"msg_0123456789abcdef","threadId":"thr_0123456789","turnId":"turn_42"}})";

std::filesystem::path write_script(long lines) {
    const auto path = std::filesystem::temp_directory_path() / fmt::format("vantrel-relay-bench-{}.json", ::getpid());
    std::ofstream out(path);
    std::string escaped;
    for (char c : kLine) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    out << R"({"start":[{"produce":{"count":)" << lines << R"(,"line":")" << escaped << R"("}},{"exit":0}]})";
    return path;
}

double per_second(long lines, Clock::duration d) { return lines / std::chrono::duration<double>(d).count(); }

// read(2) and a split at each line feed; each line's length goes to the consumer's sum.
double bare_round(const std::filesystem::path& script, long expected) {
    process::SpawnSpec what{.program = VANTREL_FAKE_CODEX_APP_SERVER, .args = {"--listen", "stdio://"}};
    what.env_set = {{"FAKE_CODEX_SCRIPT", script.string()}};
    what.in = process::Stdio::pipe;
    what.out = process::Stdio::pipe;
    const auto t0 = Clock::now();
    auto child = process::spawn(what);
    if (!child) std::abort();
    UniqueFd in = child->take_stdin();
    UniqueFd out = child->take_stdout();
    std::string partial;
    char buffer[8192];
    long lines = 0;
    std::size_t consumed = 0;
    for (;;) {
        const ssize_t n = ::read(out.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        const char* at = buffer;
        const char* end = buffer + n;
        while (const char* lf = static_cast<const char*>(std::memchr(at, '\n', end - at))) {
            partial.append(at, lf);
            consumed += partial.size();
            partial.clear();
            ++lines;
            at = lf + 1;
        }
        partial.append(at, end);
    }
    const auto t1 = Clock::now();
    in = {};
    (void)child->wait();
    if (lines != expected || consumed == 0) std::abort();
    return per_second(lines, t1 - t0);
}

asio::awaitable<double> relay_round(tov::AppServerCommand command, long expected) {
    const auto t0 = Clock::now();
    auto process = tov::AppServerProcess::spawn(co_await asio::this_coro::executor, command);
    if (!process) std::abort();
    long lines = 0;
    std::size_t consumed = 0;
    for (;;) {
        auto read = process->try_read_line();
        if (!read) read = co_await process->async_read_line(asio::as_tuple(asio::use_awaitable));
        auto& [ec, line] = *read;
        if (ec) break;
        consumed += line.size();
        ++lines;
    }
    const auto t1 = Clock::now();
    co_await process->shutdown();
    if (lines != expected || consumed == 0) std::abort();
    co_return per_second(lines, t1 - t0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const long lines = argc > 2 ? std::max(1L, std::atol(argv[2])) : 200000;
    const auto script = write_script(lines);
    tov::AppServerCommand command{.program = VANTREL_FAKE_CODEX_APP_SERVER, .args = {"--listen", "stdio://"},
                                  .working_folder = std::filesystem::temp_directory_path(),
                                  .env = {{"FAKE_CODEX_SCRIPT", script.string()}}};
    rt::Runtime runtime{2};
    constexpr std::array<const char*, 2> names = {"bare pipe reader", "process layer"};
    std::array<bench::Samples, 2> rates;
    for (int round = 0; round < rounds; ++round)
        bench::in_turns(names.size(), static_cast<std::size_t>(round), [&](std::size_t side) {
            rates[side].add(side == 0 ? bare_round(script, lines) : runtime.block_on(relay_round(command, lines)));
        });
    std::filesystem::remove(script);
    std::printf("agent program output, %ld lines of %zu bytes from the fake agent program: medians of %d rounds "
                "(lowest-highest)\n",
                lines, kLine.size() + 1, rounds);
    for (std::size_t side = 0; side < names.size(); ++side)
        std::printf("  %-17s %s lines/s\n", names[side], bench::median_and_spread(rates[side], 0).c_str());
    bench::print_summary("agent program lines/s, process layer vs bare pipe reader", rates[1], rates[0], 0);
    return 0;
}
