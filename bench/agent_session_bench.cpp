// An agent session of tov-subsystem against a bare line relay, in the same run, both relaying
// the same fake agent program to a page over a WebSocket on loopback.
//
// Turn relay: the page asks the agent program (a JSON-RPC request the session passes through)
// for a paced series of notifications, each stamped with CLOCK_MONOTONIC when the agent program
// wrote it; the page takes the time each frame arrives. The bare relay spawns the same program
// for its connection, writes each text frame to its stdin and each stdout line back as a text
// frame, and does nothing else. Figures: the median and 99th percentile of the line-to-frame
// times per round; medians over the rounds, the side that goes first alternating.
//
// Idle memory: tov-subsystem's own resident size (its children left out) with a page connected
// and no agent session, then with one and with eight idle sessions.
//   agent_session_bench [rounds] [notifications per round]
// bench/run runs it in a network namespace of its own, where port 4875 is free.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "runtime/spawn/spawn.h"
#include "summary.h"
#include "support/process_memory.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

using namespace vantrel;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using Json = nlohmann::json;

namespace {

constexpr unsigned short kTovPort = 4875;
constexpr int kIntervalUs = 200;

long long monotonic_ns() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The fake agent program's script: an API-key login that completes, and the paced series.
std::filesystem::path write_script(const std::filesystem::path& folder, long count) {
    const Json script = {
        {"methods",
         {{"account/login/start",
           {{"result", {{"type", "apiKey"}}},
            {"actions", Json::array({{{"send", {{"method", "account/login/completed"}, {"params", {{"success", true}}}}}}})}}},
          {"bench/burst",
           {{"result", Json::object()},
            {"actions", Json::array({{{"timed", {{"count", count}, {"interval_us", kIntervalUs}}}}})}}}}}};
    const auto path = folder / "script.json";
    std::ofstream(path) << script.dump();
    return path;
}

// The page's side: a blocking WebSocket client.
class Page {
public:
    Page(unsigned short port, const std::string& target) : ws_(io_) {
        tcp::socket& socket = ws_.next_layer();
        socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
        socket.set_option(tcp::no_delay(true));
        ws_.handshake(fmt::format("127.0.0.1:{}", port), target);
    }
    void send(const std::string& text) {
        ws_.text(true);
        ws_.write(asio::buffer(text));
    }
    std::string read() {
        beast::flat_buffer buffer;
        ws_.read(buffer);
        return beast::buffers_to_string(buffer.data());
    }
    void close() {
        beast::error_code ignored;
        ws_.close(websocket::close_code::normal, ignored);
    }

private:
    asio::io_context io_;
    websocket::stream<tcp::socket> ws_;
};

// Asks for the series and gives the line-to-frame times in microseconds, in arrival order.
std::vector<double> measure_series(Page& page, long count) {
    page.send(R"({"id":"bench-1","method":"bench/burst"})");
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(count));
    while (static_cast<long>(times.size()) < count) {
        const std::string frame = page.read();
        const long long arrived = monotonic_ns();
        const Json message = Json::parse(frame, nullptr, false);
        if (!message.is_object() || message.value("method", "") != "fake/tick") continue;
        times.push_back(static_cast<double>(arrived - message["params"]["sentNs"].get<long long>()) / 1000.0);
    }
    return times;
}

void add_figures(const std::vector<double>& times, bench::Samples& p50, bench::Samples& p99) {
    bench::Samples round;
    for (double t : times) round.add(t);
    p50.add(round.percentile(0.5));
    p99.add(round.percentile(0.99));
}

// ---- the bare relay ----

asio::awaitable<void> pump_lines(asio::posix::stream_descriptor out, websocket::stream<tcp::socket>* ws) {
    std::string pending;
    for (;;) {
        auto [ec, n] = co_await asio::async_read_until(out, asio::dynamic_buffer(pending), '\n',
                                                       asio::as_tuple(asio::use_awaitable));
        if (ec) co_return;
        ws->text(true);
        auto [wec, written] =
            co_await ws->async_write(asio::buffer(pending.data(), n - 1), asio::as_tuple(asio::use_awaitable));
        if (wec) co_return;
        pending.erase(0, n);
    }
}

asio::awaitable<void> relay(tcp::socket socket, std::filesystem::path program, std::filesystem::path script) {
    auto ws = std::make_unique<websocket::stream<tcp::socket>>(std::move(socket));
    ws->next_layer().set_option(tcp::no_delay(true));
    co_await ws->async_accept(asio::use_awaitable);
    process::SpawnSpec what{.program = program.string(), .args = {"--listen", "stdio://"}};
    what.env_set = {{"FAKE_CODEX_SCRIPT", script.string()}};
    what.in = process::Stdio::pipe;
    what.out = process::Stdio::pipe;
    auto child = process::spawn(what);
    if (!child) std::abort();
    UniqueFd in = child->take_stdin();
    asio::posix::stream_descriptor out(co_await asio::this_coro::executor, child->take_stdout().release());
    asio::co_spawn(co_await asio::this_coro::executor, pump_lines(std::move(out), ws.get()), asio::detached);
    beast::flat_buffer buffer;
    for (;;) {
        auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
        if (ec) break;
        std::string line = beast::buffers_to_string(buffer.data()) + "\n";
        buffer.consume(n);
        for (std::string_view rest = line; !rest.empty();) {
            const ssize_t w = ::write(in.get(), rest.data(), rest.size());
            if (w <= 0) std::abort();
            rest.remove_prefix(static_cast<std::size_t>(w));
        }
    }
    (void)child->kill(SIGKILL);
    (void)child->wait();
}

class BareRelay {
public:
    BareRelay(std::filesystem::path program, std::filesystem::path script)
        : acceptor_(io_, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)) {
        asio::co_spawn(io_, serve(std::move(program), std::move(script)), asio::detached);
        thread_ = std::thread([this] { io_.run(); });
    }
    ~BareRelay() {
        io_.stop();
        thread_.join();
    }
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

private:
    asio::awaitable<void> serve(std::filesystem::path program, std::filesystem::path script) {
        for (;;) {
            auto socket = co_await acceptor_.async_accept(asio::use_awaitable);
            asio::co_spawn(io_, relay(std::move(socket), program, script), asio::detached);
        }
    }
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

// ---- tov-subsystem ----

std::string page_uuid(Page& page) {
    return Json::parse(page.read(), nullptr, false).value("uuid", std::string());
}

// Opens an agent session for the page and reads until it is ready (answering the login question).
std::unique_ptr<Page> open_session(const std::string& uuid) {
    auto agent = std::make_unique<Page>(kTovPort, "/agent?uuid=" + uuid);
    agent->send(R"({"type":"init"})");
    for (;;) {
        const Json frame = Json::parse(agent->read(), nullptr, false);
        const std::string type = frame.value("type", "");
        if (type == "bridge/session-ready") return agent;
        if (type == "error" && frame.value("message", "") == "key missing")
            agent->send(R"({"type":"api-key","key":"sk-bench-key"})");
        if (type == "bridge/error") {
            std::fprintf(stderr, "the agent session failed: %s\n", frame.dump().c_str());
            std::exit(1);
        }
    }
}

double tov_rss_mib(int pid) {
    return test_support::settled_tree_rss_mib(pid, [](int) { return true; });
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const long count = argc > 2 ? std::max(1L, std::atol(argv[2])) : 2000;
    ::signal(SIGPIPE, SIG_IGN);
    testing::TempDir home("vantrel-agent-bench");
    const auto script = write_script(home.path(), count);
    const std::filesystem::path resources = std::filesystem::path(testing::tov_subsystem_path()).parent_path();

    testing::TovProcess tov({.args = {"--resource-dir", resources.string()},
                             .env = {{"CODEX_APP_SERVER_BIN", VANTREL_FAKE_CODEX_APP_SERVER},
                                     {"FAKE_CODEX_SCRIPT", script.string()},
                                     {"HOME", home.path().string()},
                                     {"CODEX_HOME", (home.path() / "codex-home").string()}}});
    if (!tov.wait_ready()) {
        std::fprintf(stderr, "tov-subsystem did not start:\n%s\n", tov.log().c_str());
        return 1;
    }
    BareRelay bare(VANTREL_FAKE_CODEX_APP_SERVER, script);

    Page page(kTovPort, "/ws");
    const std::string uuid = page_uuid(page);
    const double server_alone = tov_rss_mib(tov.pid());
    auto session = open_session(uuid);
    Page bare_page(bare.port(), "/");

    constexpr std::array<const char*, 2> names = {"bare line relay", "agent session"};
    std::array<bench::Samples, 2> p50, p99;
    for (int round = 0; round < rounds; ++round)
        bench::in_turns(names.size(), static_cast<std::size_t>(round), [&](std::size_t side) {
            add_figures(measure_series(side == 0 ? bare_page : *session, count), p50[side], p99[side]);
        });

    const double one_session = tov_rss_mib(tov.pid());
    std::vector<std::unique_ptr<Page>> more;
    for (int i = 0; i < 7; ++i) more.push_back(open_session(uuid));
    const double eight_sessions = tov_rss_mib(tov.pid());

    std::printf("line-to-frame time of %ld notifications %d us apart: medians of %d rounds (lowest-highest), us\n",
                count, kIntervalUs, rounds);
    for (std::size_t side = 0; side < names.size(); ++side)
        std::printf("  %-16s p50 %s  p99 %s\n", names[side], bench::median_and_spread(p50[side], 1).c_str(),
                    bench::median_and_spread(p99[side], 1).c_str());
    std::printf("tov-subsystem resident size: %.2f MiB with a page and no session, %.2f MiB with one idle session "
                "(+%.2f MiB), %.2f MiB with eight (+%.2f MiB each)\n",
                server_alone, one_session, one_session - server_alone, eight_sessions,
                (eight_sessions - server_alone) / 8.0);
    bench::print_summary("agent turn relay p50 us, session vs bare relay", p50[1], p50[0], 1);
    bench::print_summary("agent turn relay p99 us, session vs bare relay", p99[1], p99[0], 1);
    for (auto& s : more) s->close();
    session->close();
    bare_page.close();
    page.close();
    tov.stop();
    (void)tov.wait_exit();
    return 0;
}
