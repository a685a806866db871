// Child::async_wait on an io_context: completion tokens, the handler's executor,
// cancellation that loses nothing, and a Child that goes away meanwhile.
#include <csignal>
#include <optional>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::process {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;
using testing::shell;

// What a completion handler was called with. Tests keep it in an optional, so "never called" can't
// pass for a default-constructed success.
struct Outcome {
    error_code ec;
    ExitStatus status;
};

// Handlers run only inside a test's own io.run() on the test thread, so they may write to captured
// locals without locking. Those locals must outlive the run.
class AsyncWait : public ::testing::Test {
protected:
    // A child that runs until its stdin is closed.
    static Child start_cat() {
        // The parent holds the write end of cat's stdin, so a test decides when the child exits by
        // closing it, with no sleeps or signals.
        auto child = spawn(SpawnSpec{.program = "/bin/cat", .in = Stdio::pipe});
        EXPECT_TRUE(child) << child.error().message;
        return std::move(*child);
    }

    asio::io_context io;
};

TEST_F(AsyncWait, CompletesWithTheExitStatusInACoroutine) {
    auto child = spawn(shell("exit 5"));
    ASSERT_TRUE(child);
    std::optional<ExitStatus> got;
    // With use_awaitable a failed wait throws inside the coroutine, and detached drops the
    // exception; the failure then shows as `got` staying empty.
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> { got = co_await child->async_wait(io.get_executor(), asio::use_awaitable); },
        asio::detached);
    io.run();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->code, 5);
    EXPECT_EQ(child->try_wait().value(), got) << "the status stays with the Child";
}

TEST_F(AsyncWait, WorksWithDeferredAndAsTuple) {
    // `$$` is the shell's own pid: it kills itself, so the status carries a signal instead of an
    // exit code.
    auto child = spawn(shell("kill -9 $$"));
    ASSERT_TRUE(child);
    std::optional<Outcome> got;
    // deferred only packages the operation; the wait starts when `op` is called with a handler.
    // as_tuple folds both completion arguments into one tuple.
    auto op = child->async_wait(io.get_executor(), asio::as_tuple(asio::deferred));
    std::move(op)([&](std::tuple<error_code, ExitStatus> result) {
        got = Outcome{std::get<0>(result), std::get<1>(result)};
    });
    io.run();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ec);
    EXPECT_EQ(got->status.describe(), "signal: 9 (SIGKILL)");
}

TEST_F(AsyncWait, CompletesOnTheHandlersExecutor) {
    // The status can be known before the wait starts or arrive while it is pending; the handler's
    // executor has to be honoured in both cases.
    for (const bool reaped_before : {false, true}) {
        SCOPED_TRACE(reaped_before ? "reaped before the wait" : "exits during the wait");
        // io.run() leaves the context stopped once it is out of work; without restart() the second
        // pass would return at once.
        io.restart();
        Child child = start_cat();
        if (reaped_before) {
            // Close stdin before wait(): cat exits only at end of input, so the reverse order
            // would block forever.
            child.take_stdin().reset();
            ASSERT_TRUE(child.wait());
        }
        auto strand = asio::make_strand(io);
        std::optional<bool> on_strand;
        // The executor passed in and the one bound to the handler differ on purpose:
        // running_in_this_thread() is true only if completion went through the strand.
        child.async_wait(io.get_executor(), asio::bind_executor(strand, [&](error_code, ExitStatus) {
                             on_strand = strand.running_in_this_thread();
                         }));
        child.take_stdin().reset();
        io.run();
        // Fails for an empty optional too, so a handler that never ran is caught as well.
        EXPECT_EQ(on_strand, true);
    }
}

TEST_F(AsyncWait, PendingWaitSurvivesItsIoContextGoingAway) {
    Child child = start_cat();
    bool called = false;
    {
        // Never run, and destroyed with the wait outstanding: the handler is destroyed uncalled,
        // while `child` lives on outside this block.
        asio::io_context short_lived;
        child.async_wait(short_lived.get_executor(), [&](error_code, ExitStatus) { called = true; });
    }
    EXPECT_FALSE(called);
    child.take_stdin().reset();
    auto status = child.wait();
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_TRUE(status->success());
}

TEST_F(AsyncWait, AnAlreadyReapedChildCompletesLaterNotInline) {
    auto child = spawn(shell("exit 4"));
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->wait());
    std::optional<Outcome> got;
    child->async_wait(io.get_executor(), [&](error_code ec, ExitStatus s) { got = Outcome{ec, s}; });
    // The result is already known here, yet the handler must wait for io.run(); callers can rely
    // on it not running before async_wait returns.
    EXPECT_FALSE(got) << "completed inside the initiating call";
    io.run();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ec);
    EXPECT_EQ(got->status.code, 4);
}

TEST_F(AsyncWait, CancellationLosesNothing) {
    for (const auto type : {asio::cancellation_type::terminal, asio::cancellation_type::partial,
                            asio::cancellation_type::total}) {
        SCOPED_TRACE(static_cast<int>(type));
        io.restart();
        Child child = start_cat();
        asio::cancellation_signal cancel;
        std::optional<Outcome> first;
        child.async_wait(io.get_executor(), asio::bind_cancellation_slot(cancel.slot(), [&](error_code ec, ExitStatus s) {
                             first = Outcome{ec, s};
                         }));
        // Posted so that the signal fires from inside io.run(), when the wait is already pending.
        asio::post(io, [&] { cancel.emit(type); });
        io.run();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->ec, asio::error::operation_aborted);
        // Two layers: the outer result says whether the query worked, the inner optional is empty
        // while the child still runs.
        auto running = child.try_wait();
        ASSERT_TRUE(running);
        EXPECT_FALSE(running->has_value()) << "a cancelled wait must not reap";

        io.restart();
        std::optional<Outcome> second;
        // A second wait on the same Child gets the real status, which shows that the first took
        // nothing with it.
        child.async_wait(io.get_executor(), [&](error_code ec, ExitStatus s) { second = Outcome{ec, s}; });
        child.take_stdin().reset();
        io.run();
        ASSERT_TRUE(second);
        EXPECT_FALSE(second->ec);
        EXPECT_TRUE(second->status.success());
    }
}

TEST_F(AsyncWait, OutlivesTheChildObject) {
    std::optional<Outcome> got;
    {
        Child child = start_cat();
        child.async_wait(io.get_executor(), [&](error_code ec, ExitStatus s) { got = Outcome{ec, s}; });
        // Both objects are gone before io.run(), so a pending wait that pointed back at either
        // would dangle.
        Child moved = std::move(child);
    }  // dropped: stdin closes, cat exits, and both the wait and the reaper see it
    io.run();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ec);
    EXPECT_TRUE(got->status.success());
}

TEST_F(AsyncWait, MovedFromChildFailsCleanly) {
    Child child = start_cat();
    Child owner = std::move(child);
    std::optional<Outcome> got;
    // `child` no longer owns a process, but the error still arrives through the handler, as for
    // any other wait.
    child.async_wait(io.get_executor(), [&](error_code ec, ExitStatus s) { got = Outcome{ec, s}; });
    io.run();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ec);
    EXPECT_EQ(child.pid(), -1);
    EXPECT_FALSE(child.kill(SIGTERM));
    // The failed calls on `child` left the real process alone: `owner` can still end and reap it.
    owner.take_stdin().reset();
    EXPECT_TRUE(owner.wait());
}

}  // namespace
}  // namespace vantrel::process
