/*
 * Starts coroutines on a multi-threaded runtime and checks what their handles report about how
 * they ended: a value, an escaped exception or an abort. A test spawns a task, steers it through
 * channels, oneshots or shared atomics, then blocks its own thread on join to get the result. The
 * abort tests depend on order: in most of them a oneshot first tells the test that the task is
 * running, so that the abort meets it at a known place. Shared pointers keep the flags and
 * receivers alive for both sides.
 */
#include "runtime/task.h"

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "runtime/channel.h"
#include "runtime/oneshot.h"
#include "runtime/runtime.h"
#include "runtime/test_support.h"

namespace vantrel::rt {
namespace {

class TaskTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the watchdog is still there while the runtime
    // shuts down.
    testing::Watchdog watchdog_;
    Runtime runtime_{4};
};

asio::awaitable<int> answer() { co_return 42; }

asio::awaitable<void> record(std::shared_ptr<std::atomic<int>> out) {
    out->store(7);
    co_return;
}

// The handle is taken by value and lives in this coroutine's frame, so it stays valid across all
// three suspensions.
asio::awaitable<std::vector<TaskResult<int>>> join_three_times(TaskHandle<int> task) {
    std::vector<TaskResult<int>> results;
    results.push_back(co_await task.join());
    results.push_back(co_await task.join());  // after the end
    results.push_back(co_await task.join());
    co_return results;
}

TEST_F(TaskTest, JoinDeliversTheValueToEveryJoinBeforeAndAfterTheEnd) {
    auto task = spawn(runtime_.executor(), answer());
    // A second handle's worth of joins runs concurrently from another task.
    auto other = spawn(runtime_.executor(), join_three_times(std::move(task)));
    // Two levels of result come back: the outer one tells how the joining task ended, the inner
    // three what each join of the first task gave.
    auto results = runtime_.block_on(other.join());
    ASSERT_TRUE(results.has_value());
    ASSERT_EQ(results->size(), 3u);
    for (const auto& r : *results) {
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, 42);
    }
}

TEST_F(TaskTest, VoidTaskRunsAndJoins) {
    // The task holds its own share of the counter, so the counter lives as long as either side
    // needs it.
    auto out = std::make_shared<std::atomic<int>>(0);
    auto task = spawn(runtime_.executor(), record(out));
    auto result = runtime_.block_on(task.join());
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(out->load(), 7);
    EXPECT_TRUE(task.finished());
}

struct PanicCase {
    std::string name;
    int kind;  // 0: std::runtime_error, 1: an int, 2: a system_error
    std::string description;
};

asio::awaitable<int> throw_something(int kind) {
    // Going through the executor once makes the exception leave a resumed coroutine rather than
    // its first run.
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    if (kind == 0) throw std::runtime_error("disk on fire");
    if (kind == 1) throw 7;
    throw boost::system::system_error(asio::error::operation_aborted, "timer");
}

class TaskPanics : public ::testing::TestWithParam<PanicCase> {};

TEST_P(TaskPanics, ExceptionsBecomePanickedWithTheirText) {
    testing::Watchdog watchdog;
    Runtime runtime(2);
    auto task = spawn(runtime.executor(), throw_something(GetParam().kind));
    auto result = runtime.block_on(task.join());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, TaskFailure::Kind::panicked);
    // The description names the task by its identifier.
    std::string expected = GetParam().description;
    // The identifier is known only after the spawn, so it is filled in here: with id 12, "task {}
    // panicked" becomes "task 12 panicked". The 2 is the length of the braces.
    expected.replace(expected.find("{}"), 2, std::to_string(task.id()));
    EXPECT_GT(task.id(), 0u);
    EXPECT_EQ(result.error().id, task.id());
    EXPECT_EQ(result.error().description, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TaskPanics,
    ::testing::Values(PanicCase{"std_exception", 0, "task {} panicked with message disk on fire"},
                      PanicCase{"non_std_exception", 1, "task {} panicked"},
                      // operation_aborted without an abort() is a failure of the task itself.
                      PanicCase{"stray_operation_aborted", 2,
                                "task {} panicked with message timer: Operation canceled [system:125]"}),
    [](const auto& info) { return info.param.name; });

// Announces itself just before it waits. A receive that ends without a value would return -1,
// which the abort test would see as a normal result.
asio::awaitable<int> receive_one(std::shared_ptr<Receiver<int>> rx, OneshotSender<void> waiting) {
    waiting.send();
    auto value = co_await rx->receive();
    co_return value.value_or(-1);
}

asio::awaitable<TaskResult<int>> abort_receiving_task(asio::any_io_executor ex, std::shared_ptr<Receiver<int>> rx,
                                                     std::uint64_t* id = nullptr) {
    auto [waiting_tx, waiting_rx] = oneshot<void>();
    auto task = spawn(ex, receive_one(rx, std::move(waiting_tx)));
    // The handle dies with this coroutine, so the identifier is copied out for the caller to check
    // the failure text. The pointer must stay valid until then.
    if (id) *id = task.id();
    // Holds the abort back until the task has really begun, so the test covers a receive and not a
    // task that never ran.
    co_await waiting_rx.receive();
    task.abort();
    task.abort();  // twice is harmless
    auto result = co_await task.join();
    co_return result;
}

TEST_F(TaskTest, AbortCancelsATaskWaitingOnAReceiveAndTheMessageStaysQueued) {
    auto [tx, rx] = unbounded_channel<int>();
    auto shared_rx = std::make_shared<Receiver<int>>(std::move(rx));
    std::uint64_t id = 0;
    auto result = runtime_.block_on(abort_receiving_task(runtime_.executor(), shared_rx, &id));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, TaskFailure::Kind::cancelled);
    EXPECT_EQ(result.error().description, "task " + std::to_string(id) + " was cancelled");
    // The sender has lived through the abort, so a closed channel cannot have ended the receive.
    // The message goes in only now, and the cancelled receive must not swallow it.
    ASSERT_TRUE(tx.send(5));
    EXPECT_EQ(shared_rx->try_receive(), 5);
}

TEST_F(TaskTest, EachTaskHasAnIdentifierOfItsOwn) {
    auto first = spawn(runtime_.executor(), answer());
    auto second = spawn(runtime_.executor(), answer());
    EXPECT_GT(first.id(), 0u);
    EXPECT_NE(first.id(), second.id());
    // An empty handle reports 0, which is why real tasks have to start above it.
    EXPECT_EQ(TaskHandle<int>().id(), 0u);
    runtime_.block_on(first.join());
    runtime_.block_on(second.join());
}

TEST_F(TaskTest, AbortingAFinishedTaskKeepsItsResult) {
    auto task = spawn(runtime_.executor(), answer());
    ASSERT_EQ(runtime_.block_on(task.join()).value(), 42);
    // The result is already stored, so this late abort must not turn the value into a
    // cancellation.
    task.abort();
    auto again = runtime_.block_on(task.join());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, 42);
}

// Keeps a worker busy without suspending until released, then waits on a channel whose sender is
// still in scope, so neither a message nor a close can end that wait.
asio::awaitable<int> spin_then_suspend(std::shared_ptr<std::atomic<bool>> release, OneshotSender<void> running,
                                       std::shared_ptr<std::atomic<bool>> resumed) {
    running.send();
    while (!release->load()) std::this_thread::yield();  // no suspension here
    auto [tx, rx] = unbounded_channel<int>();
    co_await rx.receive();  // the next suspension: a wait that only the abort can end
    // Reached only if the receive returns normally. A cancellation leaves the coroutine at the
    // wait and the flag stays false.
    resumed->store(true);
    co_return 1;
}

TEST_F(TaskTest, AbortReturnsAtOnceAndTakesEffectAtTheNextSuspension) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto resumed = std::make_shared<std::atomic<bool>>(false);
    auto [running_tx, running_rx] = oneshot<void>();
    auto task = spawn(runtime_.executor(), spin_then_suspend(release, std::move(running_tx), resumed));
    // Waits for the task to occupy a worker, so the abort below meets running code and not a task
    // still in the queue.
    runtime_.block_on(running_rx.receive());
    task.abort();  // the task is busy on a worker: this must not wait for it
    // The release flag is still false, so the task must be spinning. An abort that waited for it
    // would never have got here.
    EXPECT_FALSE(task.finished());
    release->store(true);
    auto result = runtime_.block_on(task.join());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, TaskFailure::Kind::cancelled);
    EXPECT_FALSE(resumed->load());
}

// Reads the value without a check, so the sender must deliver one before it goes away.
asio::awaitable<void> relay(OneshotReceiver<int> in, OneshotSender<int> out) {
    auto value = co_await in.receive();
    out.send(*value + 1);
}

TEST_F(TaskTest, DroppingTheHandleDetachesTheTask) {
    auto [in_tx, in_rx] = oneshot<int>();
    auto [out_tx, out_rx] = oneshot<int>();
    spawn(runtime_.executor(), relay(std::move(in_rx), std::move(out_tx)));  // handle dropped at once
    // Sent only after the handle is gone. If dropping it had cancelled the task, no answer could
    // come; a living task turns 1 into 2.
    in_tx.send(1);
    EXPECT_EQ(runtime_.block_on(out_rx.receive()), 2);
}

asio::awaitable<int> wait_forever(std::shared_ptr<Receiver<int>> rx) {
    auto value = co_await rx->receive();
    co_return value.value_or(0);
}

// All 200 tasks wait on one receiver, nothing is ever sent and the sender stays alive, so only an
// abort can end them. Nothing waits for them to start, so an abort may also reach a task before
// its first run.
TEST_F(TaskTest, ConcurrentAbortsFromManyThreadsCancelEveryTask) {
    constexpr int kTasks = 200;
    auto [tx, rx] = unbounded_channel<int>();
    auto shared_rx = std::make_shared<Receiver<int>>(std::move(rx));
    std::vector<TaskHandle<int>> tasks;
    for (int i = 0; i < kTasks; ++i) tasks.push_back(spawn(runtime_.executor(), wait_forever(shared_rx)));
    std::vector<std::thread> aborters;
    for (int t = 0; t < 4; ++t) {
        // Every thread walks the whole list, so each task gets four aborts that may overlap, and
        // it must still end once, as cancelled.
        aborters.emplace_back([&tasks] {
            for (auto& task : tasks) task.abort();
        });
    }
    // The threads use the task list by reference, so they must be finished before the list goes
    // away.
    for (auto& a : aborters) a.join();
    for (auto& task : tasks) {
        auto result = runtime_.block_on(task.join());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, TaskFailure::Kind::cancelled);
    }
}

}  // namespace
}  // namespace vantrel::rt
