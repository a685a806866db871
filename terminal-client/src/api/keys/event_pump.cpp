/*
 * Runs a coroutine that merges terminal events, ping ticks and render ticks into one stream of
 * messages. Each pass gathers what is ready and lets one source win; when nothing is ready it
 * sleeps until an event or the earlier tick, then looks again. A received event is parked in
 * `waiting` until it wins, so no second one is taken before it is handled. The stop flag is read
 * after a winning pass, and a failed Render or Ping send ends the task.
 */
#include "api/keys/event_pump.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/keys/pump_cycle.h"
#include "runtime/select.h"
#include "term/event_stream.h"

namespace tuiostrel {

namespace asio = boost::asio;

namespace {

void report_lost_queue(const char* message_name) {
    std::fprintf(stderr, "internal error: the event pump could not send %s: the application loop's queue is gone\n",
                 message_name);
}

}  // namespace

asio::awaitable<void> event_pump(AppSender sender, std::shared_ptr<std::atomic<bool>> ping_enabled,
                                 std::shared_ptr<std::atomic<bool>> stop_pump) {
    // The parameters go in by value, so the coroutine frame owns them while it is suspended.
    return event_pump(std::move(sender), std::move(ping_enabled), std::move(stop_pump), EventPumpSettings{});
}

asio::awaitable<void> event_pump(AppSender sender, std::shared_ptr<std::atomic<bool>> ping_enabled,
                                 std::shared_ptr<std::atomic<bool>> stop_pump, EventPumpSettings settings) {
    auto executor = co_await asio::this_coro::executor;
    std::unique_ptr<term::EventSource> source =
        settings.open_events ? settings.open_events(executor) : term::EventStream::open(executor);
    term::EventReceiver& events = source->events();
    auto start = PumpClock::now();
    // Both schedules begin at the same instant, so a render and a ping are already due in the
    // first pass.
    TickSchedule render(start, std::chrono::duration_cast<PumpClock::duration>(settings.render_period));
    TickSchedule ping(start, std::chrono::duration_cast<PumpClock::duration>(settings.ping_period));
    asio::steady_timer timer(executor);
    std::minstd_rand random(std::random_device{}());

    // An event taken from the stream that has not won a cycle yet; it wins a later one.
    std::optional<term::EventOrError> waiting;
    bool events_open = true;
    for (;;) {
        if (!waiting && events_open) waiting = events.try_receive();
        auto now = PumpClock::now();
        // The positions must follow the numbers of PumpSource, since the winning index is cast to
        // it.
        std::array<bool, 3> ready{waiting.has_value(), ping.due(now), render.due(now)};
        // A random start keeps a steady flow of events from starving the ticks. With events and
        // render ready, start 0 picks events while 1 and 2 pick render.
        auto winner = first_ready_source(ready, random() % ready.size());
        if (!winner) {
            // Nothing is ready: wait for an event or the next tick, then look again.
            timer.expires_at(std::min(ping.next(), render.next()));
            if (events_open) {
                auto next_event = events.async_receive(asio::deferred);
                auto next_tick = timer.async_wait(asio::deferred);
                auto woken = co_await vantrel::rt::select(std::move(next_event), std::move(next_tick));
                if (auto& received = woken.get<0>()) {
                    auto& [ec, value] = *received;
                    if (value) {
                        waiting = std::move(*value);
                    } else {
                        events_open = false;  // the source has ended; the ticks go on
                    }
                }
            } else {
                co_await timer.async_wait(asio::use_awaitable);
            }
            // The stop flag is not read on this path; it is read after the next pass that has a
            // winner.
            continue;
        }
        switch (*winner) {
            case PumpSource::events: {
                auto item = std::move(*waiting);
                waiting.reset();
                if (!item) break;  // an error of the stream: dropped
                // The result of this send is not looked at; a queue that is gone shows at the next
                // Render.
                if (auto message = message_for_event(*item)) sender.send(std::move(*message));
                break;
            }
            case PumpSource::ping:
                // The tick is taken even while pings are off, so switching them on after ten
                // minutes does not release ten overdue pings at once.
                ping.take();
                if (ping_enabled->load(std::memory_order_relaxed) && !sender.send(message::Ping{})) {
                    report_lost_queue("Ping");
                    co_return;
                }
                break;
            case PumpSource::render:
                render.take();
                if (!sender.send(message::Render{})) {
                    report_lost_queue("Render");
                    co_return;
                }
                break;
        }
        if (stop_pump->load(std::memory_order_relaxed)) co_return;
    }
}

}  // namespace tuiostrel
