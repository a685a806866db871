/*
 * Takes a child's events one by one until the scanner finds the ready line in stdout, a terminal
 * state arrives, the channel closes or the deadline passes, and returns which of these it was. An
 * event already queued is handled without touching the timer; only an empty channel leads to a
 * wait for the next event or the deadline.
 */
#include "system/supervision/readiness_wait.h"

#include <chrono>
#include <optional>

#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "runtime/select.h"
#include "system/supervision/ready_line.h"

namespace vantrel::system {

namespace asio = boost::asio;

namespace {

// Zero for a rule without a timeout; Immediate returns before this is asked.
std::chrono::nanoseconds start_timeout_of(const Readiness& readiness) {
    if (const auto* rule = std::get_if<Readiness::StdoutLine>(&readiness.rule)) return rule->start_timeout;
    if (const auto* rule = std::get_if<Readiness::JsonEvent>(&readiness.rule)) return rule->start_timeout;
    return {};
}

enum class Inspection { nothing, ready_line, terminal };

// Stderr output and stdin errors decide nothing, and neither do states such as Running.
Inspection inspect(ReadyLineScanner& scanner, const ProcessEvent& event) {
    if (const auto* out = std::get_if<ProcessEvent::Stdout>(&event.value))
        return scanner.feed(out->bytes) ? Inspection::ready_line : Inspection::nothing;
    if (const auto* state = std::get_if<ProcessEvent::State>(&event.value))
        return state->state.is_terminal() ? Inspection::terminal : Inspection::nothing;
    return Inspection::nothing;
}

}  // namespace

asio::awaitable<ReadinessOutcome> wait_for_readiness(rt::Receiver<ProcessEvent>* events, Readiness readiness,
                                                     std::deque<ProcessEvent>* taken) {
    if (std::holds_alternative<Readiness::Immediate>(readiness.rule)) co_return ReadinessOutcome::ready;
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole wait: with a timeout of 10 s, a child that prints other lines
    // every second still times out after 10 s, because events do not extend it.
    const auto deadline = Clock::now() + start_timeout_of(readiness);
    ReadyLineScanner scanner(std::move(readiness));
    asio::steady_timer timer(co_await asio::this_coro::executor);

    for (;;) {
        const auto now = Clock::now();
        if (now > deadline) co_return ReadinessOutcome::timed_out;

        // An event that is already waiting is taken even when no time is left.
        std::optional<ProcessEvent> event = events->try_receive();
        if (!event) {
            timer.expires_at(deadline);
            auto next = events->async_receive(asio::deferred);
            auto time_up = timer.async_wait(asio::deferred);
            auto r = co_await rt::select(std::move(next), std::move(time_up));
            if (auto& received = r.get<0>()) {
                auto& [ec, value] = *received;
                if (ec || !value) co_return ReadinessOutcome::channel_closed;
                event = std::move(value);
            } else {
                co_return ReadinessOutcome::timed_out;
            }
        }

        const Inspection found = inspect(scanner, *event);
        // Kept before the outcome is looked at, so the event that decides the wait is in `taken`
        // too.
        taken->push_back(std::move(*event));
        if (found == Inspection::ready_line) co_return ReadinessOutcome::ready;
        if (found == Inspection::terminal) co_return ReadinessOutcome::exited;
    }
}

}  // namespace vantrel::system
