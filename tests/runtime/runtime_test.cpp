/*
 * Checks how the worker count is read from the environment, where coroutines and blocking
 * functions run, and what abort and shutdown do to work in progress. Blocking functions are held
 * in a spin loop on a shared atomic flag, and a oneshot tells the test when they have begun, so
 * abort and shutdown meet a function that is really running. Those flags are held by shared_ptr
 * because a function may outlive the coroutine or runtime that started it.
 */
#include "runtime/runtime.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <gtest/gtest.h>

#include "runtime/blocking.h"
#include "runtime/channel.h"
#include "runtime/oneshot.h"
#include "runtime/test_support.h"

namespace vantrel::rt {
namespace {

constexpr const char* kVar = "VANTREL_RUNTIME_TEST_WORKERS";

// Either count is set and the parse must give it, or count is empty and error is the exact message
// expected.
struct WorkerCountCase {
    const char* value;  // nullptr: unset
    std::optional<std::size_t> count;
    std::string error;
};

class WorkerCountFromEnv : public ::testing::TestWithParam<WorkerCountCase> {
protected:
    // The environment belongs to the whole process, so the variable is removed after each case to
    // keep it from leaking into the next test.
    void TearDown() override { ::unsetenv(kVar); }
};

TEST_P(WorkerCountFromEnv, ParsesOrNamesTheVariableAndValue) {
    const auto& c = GetParam();
    if (c.value) {
        ::setenv(kVar, c.value, 1);
    } else {
        ::unsetenv(kVar);
    }
    auto count = Runtime::worker_count_from_env(kVar);
    if (c.count) {
        ASSERT_TRUE(count.has_value()) << count.error().message;
        EXPECT_EQ(*count, *c.count);
    } else {
        ASSERT_FALSE(count.has_value());
        EXPECT_EQ(count.error().message, c.error);
    }
}

// hardware_concurrency may return 0 when the number is not known, and an unset variable must still
// give at least one worker.
const auto kHardware = std::max<std::size_t>(1, std::thread::hardware_concurrency());
const std::string kMustBe = std::string(kVar) + " must be a positive integer, got ";

// Only plain digits with a value above zero pass. Leading zeros are fine, so 007 gives 7, while
// signs, spaces, fractions and a number too large to hold are refused. A variable that is set but
// empty is an error, unlike an unset one, which falls back to the hardware count. The message
// quotes the value unchanged, spaces included.
INSTANTIATE_TEST_SUITE_P(
    Table, WorkerCountFromEnv,
    ::testing::Values(WorkerCountCase{nullptr, kHardware, ""}, WorkerCountCase{"1", 1, ""},
                      WorkerCountCase{"16", 16, ""}, WorkerCountCase{"007", 7, ""},
                      WorkerCountCase{"0", std::nullopt, kMustBe + "`0`"},
                      WorkerCountCase{"abc", std::nullopt, kMustBe + "`abc`"},
                      WorkerCountCase{"", std::nullopt, kMustBe + "``"},
                      WorkerCountCase{"-2", std::nullopt, kMustBe + "`-2`"},
                      WorkerCountCase{"+2", std::nullopt, kMustBe + "`+2`"},
                      WorkerCountCase{" 2", std::nullopt, kMustBe + "` 2`"},
                      WorkerCountCase{"2 ", std::nullopt, kMustBe + "`2 `"},
                      WorkerCountCase{"2.5", std::nullopt, kMustBe + "`2.5`"},
                      WorkerCountCase{"99999999999999999999999", std::nullopt,
                                      kMustBe + "`99999999999999999999999`"}));

asio::awaitable<std::thread::id> current_thread() { co_return std::this_thread::get_id(); }

asio::awaitable<void> nothing() { co_return; }

TEST(Runtime, BlockOnRunsOnAWorkerAndReturnsTheValue) {
    testing::Watchdog watchdog;
    Runtime runtime(2);
    EXPECT_NE(runtime.block_on(current_thread()), std::this_thread::get_id());
    runtime.block_on(nothing());
}

// Each field starts at the opposite of what the test expects, so a function that never ran cannot
// pass.
struct Placement {
    bool on_pool_inside = false;
    bool on_workers_inside = true;
    bool back_on_strand = false;
    int value = 0;
};

asio::awaitable<Placement> blocking_round_trip(Runtime* runtime) {
    // Pointers, not references: the runtime outlives the task that block_on runs.
    Placement p;
    auto executor = co_await asio::this_coro::executor;
    // target returns null if the executor is not of exactly this type, hence the null check below.
    // The pointer refers into the local executor, which stays alive in the coroutine frame across
    // the suspension.
    auto* strand = executor.target<asio::strand<asio::any_io_executor>>();
    // Capturing p by reference works because this coroutine stays suspended, with p in its frame,
    // until the function has returned.
    auto work = [runtime, &p] {
        p.on_pool_inside = runtime->blocking_executor().running_in_this_thread();
        p.on_workers_inside = runtime->executor().running_in_this_thread();
        return 42;
    };
    p.value = (co_await run_blocking(std::move(work), runtime->blocking_executor())).value_or(0);
    // Evaluated after the co_await, so it tells where the coroutine was resumed, not where the
    // function ran.
    p.back_on_strand = strand != nullptr && strand->running_in_this_thread();
    co_return p;
}

TEST(Runtime, SpawnBlockingRunsOnThePoolAndResumesOnTheCallersExecutor) {
    testing::Watchdog watchdog;
    Runtime runtime(2, 2);
    auto p = runtime.block_on(blocking_round_trip(&runtime));
    EXPECT_EQ(p.value, 42);
    EXPECT_TRUE(p.on_pool_inside);
    EXPECT_FALSE(p.on_workers_inside);
    EXPECT_TRUE(p.back_on_strand);
}

asio::awaitable<void> wait_on_blocked_function(Runtime* runtime, std::shared_ptr<std::atomic<bool>> release,
                                               OneshotSender<void> started) {
    // The lambda is mutable because it owns the sender and calls send on it.
    auto work = [release, started = std::move(started)]() mutable {
        started.send();
        while (!release->load()) std::this_thread::yield();
    };
    (void)co_await run_blocking(std::move(work), runtime->blocking_executor());
}

asio::awaitable<TaskResult<void>> abort_while_blocking(Runtime* runtime, std::shared_ptr<std::atomic<bool>> release) {
    auto [started_tx, started_rx] = oneshot<void>();
    auto task = spawn(runtime->executor(), wait_on_blocked_function(runtime, release, std::move(started_tx)));
    // Without this wait the abort could arrive before the function had started, and the test would
    // not cover a wait on a running one.
    co_await started_rx.receive();
    task.abort();
    // The function is still blocked: the join proves the wait ended without it.
    co_return co_await task.join();
}

TEST(Runtime, CancellingSpawnBlockingCompletesWithoutWaitingForTheFunction) {
    testing::Watchdog watchdog;
    Runtime runtime(2, 1);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto result = runtime.block_on(abort_while_blocking(&runtime, release));
    // Set only once the result is in, so the function was still spinning when the join completed.
    // It then lets the pool thread go.
    release->store(true);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, TaskFailure::Kind::cancelled);
}

struct SetOnDestruction {
    std::shared_ptr<std::atomic<bool>> flag;
    ~SetOnDestruction() { flag->store(true); }
};

asio::awaitable<void> park_forever(Receiver<int> rx, OneshotSender<void> started,
                                   std::shared_ptr<std::atomic<bool>> destroyed) {
    // Lives in the coroutine frame, so its destructor sets the flag when the frame is destroyed,
    // whether the coroutine ended normally or was dropped while suspended.
    SetOnDestruction guard{std::move(destroyed)};
    started.send();
    co_await rx.receive();
}

TEST(Runtime, ShutdownDropsTasksParkedOnPrimitives) {
    testing::Watchdog watchdog;
    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    auto [tx, rx] = unbounded_channel<int>();
    Runtime runtime(2);
    auto [started_tx, started_rx] = oneshot<void>();
    auto task = spawn(runtime.executor(), park_forever(std::move(rx), std::move(started_tx), destroyed));
    // Returns once the task has run as far as its started signal, so its guard exists before
    // shutdown begins.
    runtime.block_on(started_rx.receive());
    runtime.shutdown();
    // The frame is gone (and with it the receiver: the channel is closed).
    EXPECT_TRUE(destroyed->load());
    EXPECT_TRUE(task.finished());
    // tx is still held here, so the send can fail only because the receiver went away with the
    // frame.
    EXPECT_FALSE(tx.send(1));
}

// A blocking function that runs until it is released; says when it has started.
struct HeldJob {
    std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);

    // Returns only when the function is running on the pool, so a shutdown that follows cannot
    // find it still queued.
    void start_on(Runtime& runtime) {
        auto [started_tx, started_rx] = oneshot<void>();
        // The lambda copies the two flags instead of capturing this, so it stays valid even if the
        // HeldJob is gone.
        asio::post(runtime.blocking_executor(), [release = release, ended = ended, started = std::move(started_tx)]() mutable {
            started.send();
            while (!release->load()) std::this_thread::yield();
            ended->store(true);
        });
        runtime.block_on(started_rx.receive());
    }
};

TEST(Runtime, ShutdownWithALimitJoinsBlockingFunctionsThatEndInTime) {
    testing::Watchdog watchdog;
    Runtime runtime(1, 1);
    HeldJob job;
    job.start_on(runtime);
    job.release->store(true);
    // The 30 seconds are an upper bound: the function is already released, so shutdown returns
    // true as soon as it has ended.
    EXPECT_TRUE(runtime.shutdown(std::chrono::seconds(30)));
    EXPECT_TRUE(job.ended->load());
}

TEST(Runtime, ShutdownWithALimitLeavesAStuckBlockingFunctionBehind) {
    testing::Watchdog watchdog;
    // Declared outside the runtime's scope, because the flag has to be set after the runtime is
    // destroyed.
    HeldJob job;
    {
        Runtime runtime(1, 1);
        job.start_on(runtime);
        EXPECT_FALSE(runtime.shutdown(std::chrono::milliseconds(50)));
        EXPECT_FALSE(job.ended->load());
    }  // the destructor does not wait either
    // Releases the function left behind and waits for it to end, so no thread is still spinning
    // when the test returns.
    job.release->store(true);
    while (!job.ended->load()) std::this_thread::yield();
}

TEST(Runtime, AHandlerThatThrowsDoesNotStopTheWorkers) {
    testing::Watchdog watchdog;
    Runtime runtime(1);
    // With a single worker, this handler is queued ahead of the block_on below. If the exception
    // ended that worker, nothing would be left to run the coroutine and block_on would hang until
    // the watchdog fires.
    asio::post(runtime.executor(), [] { throw std::runtime_error("handler failure"); });
    EXPECT_NE(runtime.block_on(current_thread()), std::this_thread::get_id());
}

}  // namespace
}  // namespace vantrel::rt
