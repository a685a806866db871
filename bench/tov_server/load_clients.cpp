/*
 * Drives either server with clients that wait for each answer, and reads back the answers a server
 * gives. ping_throughput and socket_round_trips hand their connection coroutine to drive, which
 * moves a shared phase from warming up through measuring to stopping while its client threads run
 * the coroutines. A connection writes to a Tally of its own without a lock, which holds because
 * the tallies are read after the threads are joined; the first failure is kept in Run and voids
 * the whole measurement. counted_requests and capture_replies instead use blocking calls on the
 * calling thread, one exchange at a time.
 */
#include "tov_server/load_clients.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast.hpp>

namespace vantrel::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// An awaited operation hands back its error as a value, so a connection can record the failure
// with the name of its step rather than throw.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
// How long the connections may take to finish their last request once the time is up.
constexpr auto kFinishLimit = std::chrono::seconds(10);

// drive moves the phase forward in this order; the connections merely poll it between exchanges,
// so a change takes effect after the reply in flight.
enum Phase { warming_up, measuring, stopping };

// What the connections of one load share.
struct Run {
    // Atomic since the connections read it without the mutex. Relaxed loads suffice: the phase
    // guards no other data, and the tallies are passed on by joining the threads.
    std::atomic<int> phase{warming_up};
    std::mutex mutex;
    std::condition_variable changed;
    int finished = 0;
    std::optional<std::string> failure;

    void fail(std::string why) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::move(why);
    }
};

// Counts its connection as finished however the coroutine ends, also when its io_context
// drops it.
struct FinishMark {
    Run* run;
    ~FinishMark() {
        // Locked, so that drive cannot miss the increment between testing its predicate and going
        // to sleep.
        std::lock_guard lock(run->mutex);
        ++run->finished;
        run->changed.notify_all();
    }
};

// What one connection did in the measured time.
struct Tally {
    long answered = 0;
    std::vector<double> round_trips_us;
};

using Connection = asio::awaitable<void> (*)(tcp::endpoint, Run*, Tally*);

tcp::endpoint loopback(unsigned short port) { return {asio::ip::make_address_v4("127.0.0.1"), port}; }

asio::awaitable<void> ping_connection(tcp::endpoint at, Run* run, Tally* tally) {
    // Declared first, hence destroyed last: the connection is counted after its stream is closed.
    FinishMark mark{run};
    beast::tcp_stream stream(co_await asio::this_coro::executor);
    auto [ec] = co_await stream.async_connect(at, kTuple);
    if (ec) co_return run->fail("connect: " + ec.message());
    stream.socket().set_option(tcp::no_delay(true), ec);
    http::request<http::empty_body> req{http::verb::get, kPingTarget, 11};
    req.set(http::field::host, kHost);
    beast::flat_buffer buffer;
    while (run->phase.load(std::memory_order_relaxed) != stopping) {
        auto [wec, wn] = co_await http::async_write(stream, req, kTuple);
        if (wec) co_return run->fail("write: " + wec.message());
        http::response<http::string_body> res;
        auto [rec, rn] = co_await http::async_read(stream, buffer, res, kTuple);
        if (rec) co_return run->fail("read: " + rec.message());
        if (res.result() != http::status::ok) co_return run->fail("answered " + std::to_string(res.result_int()));
        // The phase is read when the answer is in: a request sent during the warm-up counts if it
        // is answered in the measured time, and one answered after that time does not.
        if (run->phase.load(std::memory_order_relaxed) == measuring) ++tally->answered;
    }
}

asio::awaitable<void> socket_connection(tcp::endpoint at, Run* run, Tally* tally) {
    FinishMark mark{run};
    websocket::stream<beast::tcp_stream> ws(co_await asio::this_coro::executor);
    auto [ec] = co_await beast::get_lowest_layer(ws).async_connect(at, kTuple);
    if (ec) co_return run->fail("connect: " + ec.message());
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ec);
    auto [hec] = co_await ws.async_handshake(kHost, kSocketTarget, kTuple);
    if (hec) co_return run->fail("handshake: " + hec.message());
    beast::flat_buffer buffer;
    // Left unread, it would be taken for the first reply and shift each round trip by one message.
    auto [gec, gn] = co_await ws.async_read(buffer, kTuple);  // the greeting
    if (gec) co_return run->fail("greeting: " + gec.message());
    buffer.consume(buffer.size());
    ws.text(true);
    const std::string_view request = kSocketRequest;
    while (run->phase.load(std::memory_order_relaxed) != stopping) {
        const auto start = Clock::now();
        auto [wec, wn] = co_await ws.async_write(asio::buffer(request), kTuple);
        if (wec) co_return run->fail("write: " + wec.message());
        auto [rec, rn] = co_await ws.async_read(buffer, kTuple);
        if (rec) co_return run->fail("read: " + rec.message());
        // Taken before the buffer is cleared and the sample stored, so the figure covers the write
        // and the read alone.
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        buffer.consume(buffer.size());
        if (run->phase.load(std::memory_order_relaxed) == measuring) tally->round_trips_us.push_back(us);
    }
    // Half of the 10 s that drive waits, so a close left unanswered ends after 5 s, normally
    // before drive gives up on the connection.
    beast::get_lowest_layer(ws).expires_after(kFinishLimit / 2);
    (void)co_await ws.async_close(websocket::close_code::normal, kTuple);
}

// Runs `connection` load.connections times over load.threads client threads: first for the
// warm-up, then for the measured time, then until each has its last answer. The tallies of the
// connections, and the measured time in seconds.
ErrorOr<double> drive(const Load& load, Connection connection, std::vector<Tally>& tallies) {
    Run run;
    // Sized before the coroutines get pointers to its elements; resizing it later would leave
    // those pointers dangling.
    tallies.assign(static_cast<std::size_t>(load.connections), {});
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    for (int i = 0; i < std::max(1, load.threads); ++i) contexts.push_back(std::make_unique<asio::io_context>(1));
    // Deals the connections out in turn: 5 over 2 contexts puts 0, 2 and 4 on the first, 1 and 3
    // on the second. Nothing runs until the threads below call run(), and this waiting work keeps
    // run() from returning early.
    for (int c = 0; c < load.connections; ++c)
        asio::co_spawn(*contexts[static_cast<std::size_t>(c) % contexts.size()],
                       connection(loopback(load.port), &run, &tallies[static_cast<std::size_t>(c)]), asio::detached);
    std::vector<std::thread> threads;
    for (auto& context : contexts) threads.emplace_back([io = context.get()] { io->run(); });

    std::this_thread::sleep_for(load.warm_up);
    run.phase = measuring;
    // The clock is read around the sleep because a sleep may last longer than asked; the rate is
    // divided by the true time.
    const auto start = Clock::now();
    std::this_thread::sleep_for(load.measured);
    run.phase = stopping;
    const auto end = Clock::now();
    {
        std::unique_lock lock(run.mutex);
        // A connection that failed has finished too, so it does not hold up the wait. On a
        // timeout, a failure recorded earlier is kept.
        if (!run.changed.wait_for(lock, kFinishLimit, [&] { return run.finished == load.connections; }) && !run.failure)
            run.failure = "the server stopped answering";
    }
    // Makes run() return even where a connection still waits for an answer.
    for (auto& context : contexts) context->stop();
    for (auto& thread : threads) thread.join();
    // Destroys the coroutines that are still suspended. Their FinishMarks write to run, so this
    // has to come after the join and while run exists.
    contexts.clear();
    if (run.failure) return make_error(*run.failure);
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

ErrorOr<double> ping_throughput(const Load& load) {
    std::vector<Tally> tallies;
    const double seconds = TRY(drive(load, ping_connection, tallies));
    long answered = 0;
    for (const auto& tally : tallies) answered += tally.answered;
    return static_cast<double>(answered) / seconds;
}

ErrorOr<std::vector<double>> socket_round_trips(const Load& load) {
    std::vector<Tally> tallies;
    TRY(drive(load, socket_connection, tallies));
    std::vector<double> all;
    for (const auto& tally : tallies) all.insert(all.end(), tally.round_trips_us.begin(), tally.round_trips_us.end());
    // An empty result is an error, so callers can take percentiles without checking.
    if (all.empty()) return make_error("no round trip in the measured time");
    return all;
}

ErrorOr<void> counted_requests(unsigned short port, int requests, int per_connection, int exchanges) {
    asio::io_context io;
    boost::system::error_code ec;
    auto failed = [&](const char* what) { return make_error(std::string(what) + ": " + ec.message()); };
    beast::flat_buffer buffer;
    // The inner loop advances sent, so per_connection must be at least 1. With 250 requests and
    // 100 per connection, three sockets carry 100, 100 and 50.
    for (int sent = 0; sent < requests;) {
        websocket::stream<tcp::socket> ws(io);
        if (ws.next_layer().connect(loopback(port), ec); ec) return failed("connect");
        if (ws.handshake(kHost, kSocketTarget, ec); ec) return failed("handshake");
        if (ws.read(buffer, ec); ec) return failed("greeting");
        buffer.clear();
        ws.text(true);
        for (int i = 0; i < per_connection && sent < requests; ++i, ++sent) {
            if (ws.write(asio::buffer(std::string_view(kSocketRequest)), ec); ec) return failed("socket request");
            if (ws.read(buffer, ec); ec) return failed("socket reply");
            buffer.clear();
        }
        ws.close(websocket::close_code::normal, ec);
    }
    http::request<http::empty_body> req{http::verb::get, kPingTarget, 11};
    req.set(http::field::host, kHost);
    // Asks the server to close after its answer, as the next exchange opens a new socket.
    req.keep_alive(false);
    for (int i = 0; i < exchanges; ++i) {
        tcp::socket socket(io);
        if (socket.connect(loopback(port), ec); ec) return failed("connect");
        if (http::write(socket, req, ec); ec) return failed("GET");
        http::response<http::string_body> res;
        if (http::read(socket, buffer, res, ec); ec) return failed("GET's answer");
        buffer.clear();
    }
    return {};
}

ErrorOr<Replies> capture_replies(unsigned short port) {
    asio::io_context io;
    boost::system::error_code ec;
    auto failed = [&](const char* what) { return make_error(std::string(what) + ": " + ec.message()); };
    Replies replies;

    tcp::socket socket(io);
    if (socket.connect(loopback(port), ec); ec) return failed("connect");
    http::request<http::empty_body> req{http::verb::get, kPingTarget, 11};
    req.set(http::field::host, kHost);
    if (http::write(socket, req, ec); ec) return failed("GET");
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    if (http::read(socket, buffer, res, ec); ec) return failed("GET's answer");
    if (res.result() != http::status::ok) return make_error("GET answered " + std::to_string(res.result_int()));
    // Fields keep their order and repeats. Content-Length is left out because the bare server
    // computes it from the body.
    for (const auto& field : res)
        if (field.name() != http::field::content_length)
            replies.ping_fields.emplace_back(field.name_string(), field.value());
    replies.ping_body = res.body();

    websocket::stream<tcp::socket> ws(io);
    if (ws.next_layer().connect(loopback(port), ec); ec) return failed("connect");
    if (ws.handshake(kHost, kSocketTarget, ec); ec) return failed("handshake");
    buffer.clear();
    if (ws.read(buffer, ec); ec) return failed("greeting");
    // Copied out before the clear, without which the reply would be appended to the greeting.
    replies.socket_greeting = beast::buffers_to_string(buffer.data());
    buffer.clear();
    ws.text(true);
    if (ws.write(asio::buffer(std::string_view(kSocketRequest)), ec); ec) return failed("socket request");
    if (ws.read(buffer, ec); ec) return failed("socket reply");
    replies.socket_reply = beast::buffers_to_string(buffer.data());
    ws.close(websocket::close_code::normal, ec);
    return replies;
}

}  // namespace vantrel::bench
