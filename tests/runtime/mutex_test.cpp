/*
 * Checks that the lock is granted in request order, that a cancelled request never gets it, and
 * that it excludes other holders across threads. The first two tests queue requests behind a guard
 * taken with try_lock and then run an io_context by hand, so each handler runs at a known point.
 * The stress test instead runs coroutines on a Runtime and looks for lost increments.
 */
#include "runtime/mutex.h"

#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/task.h"
#include "runtime/test_support.h"

namespace vantrel::rt {
namespace {

using Guard = AsyncMutex::Guard;

TEST(AsyncMutex, GrantsTheLockInRequestOrder) {
    asio::io_context io;
    AsyncMutex mutex;
    auto held = mutex.try_lock();
    ASSERT_TRUE(held.has_value());
    std::vector<int> order;
    // The handlers run long after this loop, so each takes its own copy of i, while order is
    // shared by reference and must outlive them.
    for (int i = 0; i < 5; ++i) {
        mutex.async_lock(asio::bind_executor(io, [&order, i](boost::system::error_code ec, Guard guard) {
            EXPECT_FALSE(ec);
            EXPECT_TRUE(guard.owns_lock());
            order.push_back(i);  // the guard unlocks on return: the next waiter follows
        }));
    }
    testing::settle(io);
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(mutex.try_lock().has_value());
    // Releasing the held guard starts a chain: handler 0 returns, its guard is destroyed, handler
    // 1 gets the lock, and so on up to 4. One settle is enough for all five.
    held.reset();
    testing::settle(io);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(mutex.try_lock().has_value());
}

TEST(AsyncMutex, CancelledRequestNeverHoldsTheLockAndTheNextOneGetsIt) {
    asio::io_context io;
    AsyncMutex mutex;
    auto held = mutex.try_lock();
    asio::cancellation_signal cancel;
    boost::system::error_code first_ec;
    // Starts as true so that the check below passes only if the handler ran and was given a guard
    // without the lock.
    bool first_owned = true;
    std::optional<Guard> second;
    mutex.async_lock(asio::bind_cancellation_slot(
        cancel.slot(), asio::bind_executor(io, [&](boost::system::error_code ec, Guard g) {
            first_ec = ec;
            first_owned = g.owns_lock();
        })));
    mutex.async_lock(asio::bind_executor(io, [&](boost::system::error_code, Guard g) { second = std::move(g); }));
    testing::settle(io);
    // The lock is still held here, so the first request is cancelled while it is queued ahead of
    // the second.
    cancel.emit(asio::cancellation_type::terminal);
    testing::settle(io);
    EXPECT_EQ(first_ec, asio::error::operation_aborted);
    EXPECT_FALSE(first_owned);
    held.reset();
    testing::settle(io);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->owns_lock());
    EXPECT_FALSE(mutex.try_lock().has_value());
}

struct Shared {
    AsyncMutex mutex;
    long counter = 0;  // guarded by `mutex`, deliberately not atomic
};

asio::awaitable<void> increment(std::shared_ptr<Shared> shared, int times) {
    auto ex = co_await asio::this_coro::executor;
    for (int i = 0; i < times; ++i) {
        auto guard = co_await shared->mutex.async_lock(asio::use_awaitable);
        long seen = shared->counter;
        // Between the read and the write other tasks get to run. If two of them could be inside
        // together, both would write the same seen + 1 and the total would fall short of 8 * 500 =
        // 4000.
        co_await asio::post(ex, asio::use_awaitable);  // held across a suspension
        shared->counter = seen + 1;
    }
}

TEST(AsyncMutex, StressExclusiveAcrossWorkerThreadsAndSuspensions) {
    testing::Watchdog watchdog;
    constexpr int kTasks = 8;
    constexpr int kTimes = 500;
    Runtime runtime(4);
    auto shared = std::make_shared<Shared>();
    std::vector<TaskHandle<void>> tasks;
    for (int t = 0; t < kTasks; ++t) tasks.push_back(spawn(runtime.executor(), increment(shared, kTimes)));
    for (auto& t : tasks) EXPECT_TRUE(runtime.block_on(t.join()).has_value());
    EXPECT_EQ(shared->counter, static_cast<long>(kTasks) * kTimes);
}

}  // namespace
}  // namespace vantrel::rt
