/*
 * Checks that a notification wakes those waiting at that moment, once each, and is not kept for
 * later waiters unless they had armed before it. The single-threaded tests count completions in a
 * Wakes record while an io_context is run step by step. The stress test has threads raise a shared
 * total while coroutines watch it with the arm, read, wait sequence, so a missed wake-up shows as
 * a watcher that never ends.
 */
#include "runtime/notify.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/task.h"
#include "runtime/test_support.h"

namespace vantrel::rt {
namespace {

// Counts completions as well as keeping the last error, so a handler that ran twice is told apart
// from one that ran once.
struct Wakes {
    int calls = 0;
    boost::system::error_code ec;
};

auto count_into(Wakes& w) {
    return [&w](boost::system::error_code ec) {
        ++w.calls;
        w.ec = ec;
    };
}

TEST(Notify, NotifyAllWakesEveryCurrentWaiterOnce) {
    asio::io_context io;
    Notify notify;
    // Sized up front and never grown, because the handlers keep references to the elements.
    std::vector<Wakes> wakes(3);
    for (auto& w : wakes) notify.async_wait(asio::bind_executor(io, count_into(w)));
    testing::settle(io);
    notify.notify_all();
    for (auto& w : wakes) EXPECT_EQ(w.calls, 0);  // never inline
    testing::settle(io);
    for (auto& w : wakes) EXPECT_EQ(w.calls, 1);
    notify.notify_all();
    testing::settle(io);
    for (auto& w : wakes) EXPECT_EQ(w.calls, 1);
}

TEST(Notify, ANotificationNobodyWaitedForIsNotStored) {
    asio::io_context io;
    Notify notify;
    notify.notify_all();
    Wakes w;
    notify.async_wait(asio::bind_executor(io, count_into(w)));
    testing::settle(io);
    EXPECT_EQ(w.calls, 0);
    notify.notify_all();
    testing::settle(io);
    EXPECT_EQ(w.calls, 1);
}

TEST(Notify, ANotificationBetweenArmAndWaitStillWakes) {
    asio::io_context io;
    Notify notify;
    // Arming fixes the point from which notifications count. The one sent next comes before
    // async_wait, yet it completes that wait.
    auto armed = notify.arm();
    notify.notify_all();
    Wakes w;
    armed.async_wait(asio::bind_executor(io, count_into(w)));
    testing::settle(io);
    EXPECT_EQ(w.calls, 1);
    EXPECT_FALSE(w.ec);
}

TEST(Notify, CancelledWaitEndsAbortedAndIsNotWokenAgain) {
    asio::io_context io;
    Notify notify;
    asio::cancellation_signal cancel;
    Wakes w;
    notify.async_wait(asio::bind_cancellation_slot(cancel.slot(), asio::bind_executor(io, count_into(w))));
    testing::settle(io);
    cancel.emit(asio::cancellation_type::terminal);
    // The cancellation came first, so this notification must not complete the same wait a second
    // time: calls stays at 1 and the error stays operation_aborted.
    notify.notify_all();
    testing::settle(io);
    EXPECT_EQ(w.calls, 1);
    EXPECT_EQ(w.ec, asio::error::operation_aborted);
}

struct Counters {
    std::atomic<int> produced{0};
    Notify changed;
};

asio::awaitable<int> wait_for_total(std::shared_ptr<Counters> counters, int total) {
    int wakes = 0;
    for (;;) {
        // The order matters: arm, then read, then wait. If a producer adds and notifies just after
        // the load, the armed wait still completes. Arming after the read would let that
        // notification slip by, and after the last one the watcher would sleep for good.
        auto armed = counters->changed.arm();
        if (counters->produced.load() >= total) break;
        co_await armed.async_wait(asio::use_awaitable);
        ++wakes;
    }
    co_return wakes;
}

TEST(Notify, StressArmReadWaitLoopsMissNoWakeUp) {
    testing::Watchdog watchdog;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    Runtime runtime(4);
    auto counters = std::make_shared<Counters>();
    std::vector<TaskHandle<int>> watchers;
    for (int i = 0; i < 4; ++i) {
        watchers.push_back(spawn(runtime.executor(), wait_for_total(counters, kThreads * kPerThread)));
    }
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([counters] {
            for (int i = 0; i < kPerThread; ++i) {
                // The total is raised before the notification, so a watcher woken by it reads a
                // value that includes this step. The last of the 4 * 5000 = 20000 steps therefore
                // lets every watcher leave its loop.
                counters->produced.fetch_add(1);
                counters->changed.notify_all();
            }
        });
    }
    for (auto& p : producers) p.join();
    // Every watcher ends: a lost wake-up would leave it waiting (and the watchdog fires).
    for (auto& w : watchers) EXPECT_TRUE(runtime.block_on(w.join()).has_value());
}

}  // namespace
}  // namespace vantrel::rt
