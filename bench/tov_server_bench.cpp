// The local server's "/ws" request/reply latency and GET "/debug/ping" throughput, each
// against a bare Boost.Beast server built here that answers the same requests with the same
// bytes and no routing, guards, registry or logging. Both run on this machine in the same run.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include "runtime/process/spawn.h"
#include "support/tov_process.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr unsigned short kBarePort = 4876;

// --- The bare server: one coroutine per connection, HTTP keep-alive or a WebSocket echo of
// the ping reply.
asio::awaitable<void> bare_session(tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        http::request<http::string_body> req;
        auto [ec, n] = co_await http::async_read(stream, buffer, req, asio::as_tuple(asio::use_awaitable));
        if (ec) co_return;
        if (websocket::is_upgrade(req)) {
            websocket::stream<beast::tcp_stream> ws(std::move(stream));
            auto [aec] = co_await ws.async_accept(req, asio::as_tuple(asio::use_awaitable));
            if (aec) co_return;
            for (;;) {
                beast::flat_buffer frame;
                auto [rec, rn] = co_await ws.async_read(frame, asio::as_tuple(asio::use_awaitable));
                if (rec) co_return;
                std::string reply = R"({"value":{"conn_id":"00000000-0000-4000-8000-000000000000","message":"pong","success":true},"id":"1"})";
                ws.text(true);
                auto [wec, wn] = co_await ws.async_write(asio::buffer(reply), asio::as_tuple(asio::use_awaitable));
                if (wec) co_return;
            }
        }
        http::response<http::string_body> res{http::status::ok, req.version()};
        res.set(http::field::content_type, "application/json");
        res.body() = R"({"ok":true,"pid":1})";
        res.keep_alive(req.keep_alive());
        res.prepare_payload();
        auto [wec, wn] = co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
        if (wec || !req.keep_alive()) co_return;
    }
}

asio::awaitable<void> bare_listener(tcp::acceptor& acceptor) {
    for (;;) {
        auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
        if (ec) co_return;
        asio::co_spawn(acceptor.get_executor(), bare_session(std::move(socket)), asio::detached);
    }
}

// --- Clients.
struct Latency {
    double p50_us, p99_us;
};

Latency ws_latency(unsigned short port, int rounds) {
    asio::io_context io;
    websocket::stream<tcp::socket> ws(io);
    ws.next_layer().connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
    ws.next_layer().set_option(tcp::no_delay(true));
    ws.handshake("127.0.0.1:4875", "/ws");
    beast::flat_buffer buffer;
    if (port == 4875) ws.read(buffer);  // the init message
    std::vector<double> samples;
    const std::string request = R"({"id":"1","type":"ping","payload":null})";
    for (int i = 0; i < rounds + rounds / 10; ++i) {
        buffer.clear();
        auto start = Clock::now();
        ws.write(asio::buffer(request));
        ws.read(buffer);
        auto us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (i >= rounds / 10) samples.push_back(us);  // the first tenth warms up
    }
    ws.close(websocket::close_code::normal);
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

double ping_throughput(unsigned short port, int connections, std::chrono::milliseconds duration) {
    std::atomic<long> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c) {
        clients.emplace_back([&] {
            asio::io_context io;
            tcp::socket socket(io);
            boost::system::error_code ec;
            socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port), ec);
            if (ec) {
                failed = true;
                return;
            }
            socket.set_option(tcp::no_delay(true));
            http::request<http::empty_body> req{http::verb::get, "/debug/ping", 11};
            req.set(http::field::host, "127.0.0.1:4875");
            beast::flat_buffer buffer;
            while (!stop.load(std::memory_order_relaxed)) {
                http::write(socket, req);
                http::response<http::string_body> res;
                http::read(socket, buffer, res);
                done.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    auto start = Clock::now();
    std::this_thread::sleep_for(duration);
    stop = true;
    for (auto& t : clients) t.join();
    if (failed) return -1;
    return static_cast<double>(done.load()) / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

// The bare server runs in a process of its own, like tov-subsystem, until its standard input ends.
int run_bare_server() {
    asio::io_context bare_io;
    tcp::acceptor acceptor(bare_io, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), kBarePort));
    asio::co_spawn(bare_io, bare_listener(acceptor), asio::detached);
    unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    if (const char* t = std::getenv("TOV_WORKER_THREADS"); t && *t) workers = static_cast<unsigned>(std::atoi(t));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back([&] { bare_io.run(); });
    std::puts("ready");
    std::fflush(stdout);
    char byte;
    while (std::fread(&byte, 1, 1, stdin) == 1) {
    }
    bare_io.stop();
    for (auto& t : threads) t.join();
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--bare-server") return run_bare_server();
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5000;
    auto duration = std::chrono::milliseconds(argc > 2 ? std::atoi(argv[2]) : 3000);
    const int connections = 4;

    vantrel::process::SpawnSpec bare_spec;
    bare_spec.program = "/proc/self/exe";
    bare_spec.args = {"--bare-server"};
    bare_spec.in = vantrel::process::Stdio::pipe;
    bare_spec.out = vantrel::process::Stdio::pipe;
    if (const char* t = std::getenv("BENCH_TOV_THREADS")) bare_spec.env_set = {{"TOV_WORKER_THREADS", t}};
    auto bare = vantrel::process::spawn(bare_spec);
    if (!bare) {
        std::fprintf(stderr, "cannot start the bare server: %s\n", bare.error().message.c_str());
        return 1;
    }
    auto bare_in = bare->take_stdin();
    auto bare_out = bare->take_stdout();
    char ready[6] = {};
    if (::read(bare_out.get(), ready, 6) <= 0) return 1;

    // Both servers get the same number of worker threads: BENCH_TOV_THREADS, else one per processor.
    vantrel::testing::TovOptions options;
    if (const char* t = std::getenv("BENCH_TOV_THREADS")) options.env.emplace_back("TOV_WORKER_THREADS", t);
    vantrel::testing::TovProcess tov(options);
    if (!tov.wait_ready()) {
        std::fprintf(stderr, "tov-subsystem did not become ready\n%s", tov.log().c_str());
        return 1;
    }

    auto tov_latency = ws_latency(4875, rounds);
    auto bare_latency = ws_latency(kBarePort, rounds);
    auto tov_rps = ping_throughput(4875, connections, duration);
    auto bare_rps = ping_throughput(kBarePort, connections, duration);
    if (tov_rps < 0 || bare_rps < 0) {
        std::fprintf(stderr, "a server refused connections (tov %.0f, bare %.0f)\n%s", tov_rps, bare_rps,
                     tov.log().c_str());
        std::_Exit(1);
    }

    std::printf("/ws ping request/reply latency over %d round trips (microseconds)\n", rounds);
    std::printf("  tov-subsystem  p50 %8.1f  p99 %8.1f\n", tov_latency.p50_us, tov_latency.p99_us);
    std::printf("  bare Beast     p50 %8.1f  p99 %8.1f\n", bare_latency.p50_us, bare_latency.p99_us);
    std::printf("  ratio          p50 %8.2f  p99 %8.2f   (goal <= 2)\n", tov_latency.p50_us / bare_latency.p50_us,
                tov_latency.p99_us / bare_latency.p99_us);
    std::printf("GET /debug/ping throughput, %d keep-alive connections, %lld ms (requests/s)\n", connections,
                static_cast<long long>(duration.count()));
    std::printf("  tov-subsystem  %10.0f\n  bare Beast     %10.0f\n", tov_rps, bare_rps);
    std::printf("  ratio          %10.2f   (goal >= 0.7)\n", tov_rps / bare_rps);

    tov.stop();
    tov.wait_exit();
    bare_in.reset();
    (void)bare->wait();
    return 0;
}
