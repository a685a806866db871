#include "sdk/terminal/session_stop.h"

#include <csignal>
#include <functional>
#include <variant>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "runtime/blocking.h"
#include "runtime/error.h"
#include "runtime/task.h"
#include "sdk/blocking_task.h"
#include "sdk/terminal/terminal_texts.h"

namespace vantrel::sdk::terminal {

namespace {

namespace asio = boost::asio;
using Kind = TerminalExitState::Kind;

// Waits up to `limit` for the child to end: true when it did, false when the time ran out.
asio::awaitable<ErrorOr<bool>> wait_for_end(ExitReceiver& exit_state, std::chrono::milliseconds limit) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
    for (;;) {
        const TerminalExitState state = exit_state.value();
        if (state.kind == Kind::exited) co_return true;
        if (state.kind == Kind::wait_failed) co_return make_error(state.message);
        auto woken = co_await (exit_state.async_changed(asio::as_tuple(asio::use_awaitable)) ||
                               deadline.async_wait(asio::as_tuple(asio::use_awaitable)));
        if (woken.index() == 1) co_return false;
        if (std::get<0>(std::get<0>(woken)) == rt::error::closed) co_return make_error(std::string(texts::monitor_stopped));
    }
}

// Writes the exit text like any input, unless it cannot go in within `limit` (a shell whose
// input queue stays full); a failure is of no interest.
asio::awaitable<void> send_exit_text(std::shared_ptr<TerminalSession> session, std::string text,
                                     std::chrono::milliseconds limit) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
    (void)co_await (session->write(std::move(text)) || deadline.async_wait(asio::as_tuple(asio::use_awaitable)));
}

// Signals the session's process group, and its foreground job. A signal is sent at once and
// never waits, so it needs no thread of the blocking pool: a stop goes on while that pool is
// busy.
asio::awaitable<ErrorOr<void>> send_signal(const std::shared_ptr<TerminalSession>& session, int sig,
                                           int foreground_job) {
    auto sent = session->signal(sig, foreground_job);
    if (!sent) co_return make_error(fmt::format(fmt::runtime(texts::stop_failed), sent.error().message));
    co_return ErrorOr<void>{};
}

// Sends `sig` and waits up to `limit`: true when the child ended.
asio::awaitable<ErrorOr<bool>> signal_and_wait(const std::shared_ptr<TerminalSession>& session, ExitReceiver& exit_state,
                                               int sig, int foreground_job, std::chrono::milliseconds limit) {
    auto sent = co_await send_signal(session, sig, foreground_job);
    CO_TRY(std::move(sent));
    co_return co_await wait_for_end(exit_state, limit);
}

asio::awaitable<ErrorOr<void>> stop_locked(const std::shared_ptr<TerminalSession>& session, StopTimings timings) {
    ExitReceiver exit_state = session->exit_state();
    const TerminalExitState now = exit_state.value();
    if (now.kind == Kind::exited) co_return ErrorOr<void>{};
    if (now.kind == Kind::wait_failed) co_return make_error(now.message);

    if (const auto& exit_text = session->exit_text()) {
        // Not waited for: a shell that does not read its input must not hold the stop.
        (void)rt::spawn(co_await asio::this_coro::executor, send_exit_text(session, *exit_text, timings.stop_grace));
        auto ended = co_await wait_for_end(exit_state, timings.stop_grace);
        if (CO_TRY(std::move(ended))) co_return ErrorOr<void>{};
    }
    // A shell's foreground job has a group of its own: it is signalled too, and killed even when
    // the shell ends at the hang-up, since nothing could reach it afterwards.
    const int foreground_job = session->foreground_job();
    auto ended = co_await signal_and_wait(session, exit_state, SIGHUP, foreground_job, timings.kill_grace);
    if (CO_TRY(std::move(ended)) && foreground_job == 0) co_return ErrorOr<void>{};
    ended = co_await signal_and_wait(session, exit_state, SIGKILL, foreground_job, timings.kill_grace);
    if (CO_TRY(std::move(ended))) co_return ErrorOr<void>{};
    co_return make_error(fmt::format(fmt::runtime(texts::stop_failed), texts::did_not_end));
}

}  // namespace

asio::awaitable<ErrorOr<void>> stop_terminal_session(std::shared_ptr<TerminalSession> session, StopTimings timings) {
    auto guard = co_await session->stop_lock().async_lock(asio::use_awaitable);
    co_return co_await stop_locked(session, timings);
}

}  // namespace vantrel::sdk::terminal
