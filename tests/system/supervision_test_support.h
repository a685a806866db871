// Helpers shared by the supervision tests: a runtime to run scenarios on, specs for
// small shell children, and a summary of what an observer saw.
#pragma once

#include <csignal>
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <gtest/gtest.h>

#include "runtime/channel.h"
#include "runtime/runtime.h"
#include "runtime/select.h"
#include "system/supervision/process_event.h"
#include "system/supervision/process_description.h"
#include "support/event_wait.h"

namespace vantrel::system::testing {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Our programs ignore SIGPIPE, so a write to a child's closed stdin fails with EPIPE;
// the tests that write to children do the same while they run.
class IgnoreSigpipe {
public:
    // The disposition belongs to the whole process, so the earlier one is saved here and put back
    // by the destructor. Objects that overlap must end in reverse order, or an outdated
    // disposition is restored.
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &saved_, nullptr); }
    // A copy would restore the saved disposition a second time, possibly while the original still
    // needs the signal ignored.
    IgnoreSigpipe(const IgnoreSigpipe&) = delete;
    IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

private:
    struct sigaction saved_ {};
};

// The script is a single argument after -c, so the shell parses it whole, with its own quotes,
// pipes and semicolons.
inline ProcessSpec shell_child(std::string script) {
    ProcessSpec what = ProcessSpec::for_program("/bin/sh");
    what.args = {"-c", std::move(script)};
    return what;
}

// Every event until the channel closes; gives up (and fails the test) after `limit`.
inline asio::awaitable<std::vector<ProcessEvent>> collect_until_closed(
    rt::Receiver<ProcessEvent>* events, std::chrono::seconds limit = test_support::kEventLimit) {
    std::vector<ProcessEvent> seen;
    asio::steady_timer timer(co_await asio::this_coro::executor);
    // Set once, outside the loop: the limit covers the whole collection, and a child that keeps
    // sending events does not extend it.
    timer.expires_after(limit);
    for (;;) {
        auto r = co_await rt::select(events->async_receive(asio::deferred), timer.async_wait(asio::deferred));
        // Slot 0 is the receive, the first operation given to select. It is empty when the timer
        // finished first.
        auto& received = r.get<0>();
        if (!received) {
            // ADD_FAILURE records the failure and goes on. The ASSERT macros leave with a plain
            // `return`, which a coroutine does not allow.
            ADD_FAILURE() << "the event channel did not close in time";
            co_return seen;
        }
        auto& [ec, value] = *received;
        // An error or an empty value counts as the end of the channel, the normal way out, and
        // fails no test.
        if (ec || !value) co_return seen;
        seen.push_back(std::move(*value));
    }
}

struct Observed {
    std::vector<ProcessState> states;
    std::string out;
    std::string err;
    std::vector<std::string> stdin_errors;
};

// Chunks are joined per stream, so a test need not know how the output was split: "he" and "llo"
// give "hello". States keep their order, but their order relative to the output is lost.
inline Observed summarize(const std::vector<ProcessEvent>& events) {
    Observed o;
    for (const auto& event : events) {
        if (const auto* e = std::get_if<ProcessEvent::Stdout>(&event.value)) o.out += e->bytes;
        if (const auto* e = std::get_if<ProcessEvent::Stderr>(&event.value)) o.err += e->bytes;
        if (const auto* e = std::get_if<ProcessEvent::State>(&event.value)) o.states.push_back(e->state);
        if (const auto* e = std::get_if<ProcessEvent::StdinError>(&event.value)) o.stdin_errors.push_back(e->message);
    }
    return o;
}

inline ProcessState running() { return ProcessState{ProcessState::Running{}}; }
inline ProcessState stopping() { return ProcessState{ProcessState::Stopping{}}; }
// Without a code the state is still Exited, and PrintTo shows it as "Exited(none)".
inline ProcessState exited(std::optional<std::int32_t> code) { return ProcessState{ProcessState::Exited{code}}; }
inline ProcessState failed(std::string text) { return ProcessState{ProcessState::Failed{std::move(text)}}; }

inline void PrintTo(const ProcessState& state, std::ostream* os) {
    std::visit(
        [os](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            // `if constexpr` is required, not just quicker: `code` and `message` exist only in
            // their own alternatives, and a plain `if` would have to compile those branches for
            // every one.
            if constexpr (std::is_same_v<S, ProcessState::Starting>) *os << "Starting";
            if constexpr (std::is_same_v<S, ProcessState::Running>) *os << "Running";
            if constexpr (std::is_same_v<S, ProcessState::Stopping>) *os << "Stopping";
            if constexpr (std::is_same_v<S, ProcessState::Exited>)
                *os << "Exited(" << (s.code ? std::to_string(*s.code) : "none") << ")";
            if constexpr (std::is_same_v<S, ProcessState::Failed>) *os << "Failed(" << s.message << ")";
        },
        state.value);
}

}  // namespace vantrel::system::testing

namespace vantrel::system {
// GoogleTest finds PrintTo by argument-dependent lookup, so an overload must stand in the
// namespace of ProcessState. The call is qualified because an unqualified one would come back to
// this function and recurse without end.
inline void PrintTo(const ProcessState& state, std::ostream* os) { vantrel::system::testing::PrintTo(state, os); }
}  // namespace vantrel::system
