/*
 * Exercises the watch channel, through which one sender publishes a current value and each
 * receiver tracks for itself what it has seen. The single-threaded cases bind their handlers to a
 * local io_context and drain it with settle, so a call count that has not moved after a drain
 * means the wait is still parked. The last case sets a sender thread against receiver coroutines
 * on a multi-threaded Runtime and checks what must hold under any interleaving: values do not go
 * backwards, and the final one arrives.
 */
#include "runtime/watch.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/as_tuple.hpp>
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

// calls adds up over the waits that share one object, while ec keeps just the latest result.
struct Changes {
    int calls = 0;
    boost::system::error_code ec;
};

// The handler holds a reference, so the Changes object must outlive the last poll that could run
// it.
auto count_into(Changes& c) {
    return [&c](boost::system::error_code ec) {
        ++c.calls;
        c.ec = ec;
    };
}

TEST(Watch, SendWakesEveryWaitingReceiverAndEachCopyTracksWhatItSaw) {
    asio::io_context io;
    auto [tx, rx] = watch<int>(1);
    auto copy = rx;
    EXPECT_EQ(tx.receiver_count(), 2u);
    Changes a, b;
    rx.async_changed(asio::bind_executor(io, count_into(a)));
    testing::settle(io);
    EXPECT_EQ(a.calls, 0);  // the initial value counts as seen

    EXPECT_TRUE(tx.send(2));
    testing::settle(io);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(rx.value(), 2);
    // Reading through borrow does not mark the value seen, which is why the copy's next wait still
    // completes at once.
    EXPECT_EQ(*copy.borrow(), 2);

    // The copy has not seen version 2 yet: its wait completes at once.
    copy.async_changed(asio::bind_executor(io, count_into(b)));
    testing::settle(io);
    EXPECT_EQ(b.calls, 1);
    // rx saw version 2 through its wait: the next wait parks.
    rx.async_changed(asio::bind_executor(io, count_into(a)));
    testing::settle(io);
    EXPECT_EQ(a.calls, 1);
    EXPECT_TRUE(tx.send(3));
    testing::settle(io);
    EXPECT_EQ(a.calls, 2);
}

TEST(Watch, SendWithoutReceiversIsRefusedAndLeavesTheValue) {
    auto [tx, rx] = watch<int>(10);
    { auto dropped = std::move(rx); }
    EXPECT_EQ(tx.receiver_count(), 0u);
    EXPECT_FALSE(tx.send(11));
    // Subscribing works with no receiver left and makes the channel usable again: 11 was refused,
    // so this reads 10, and the send of 12 is accepted.
    auto late = tx.subscribe();
    EXPECT_EQ(late.value(), 10);
    EXPECT_TRUE(tx.send(12));
    EXPECT_EQ(late.value(), 12);
}

TEST(Watch, SubscribeStartsFromTheCurrentValueAlreadySeen) {
    asio::io_context io;
    auto [tx, rx] = watch<int>(0);
    EXPECT_TRUE(tx.send(5));
    auto sub = tx.subscribe();
    EXPECT_FALSE(sub.has_changed());
    EXPECT_TRUE(rx.has_changed());
    Changes c;
    sub.async_changed(asio::bind_executor(io, count_into(c)));
    testing::settle(io);
    EXPECT_EQ(c.calls, 0);
}

TEST(Watch, DroppedSenderEndsWaitsWithClosedAfterThePendingChange) {
    asio::io_context io;
    auto [tx, rx] = watch<int>(0);
    Changes parked;
    rx.async_changed(asio::bind_executor(io, count_into(parked)));
    testing::settle(io);
    auto copy = rx;  // has seen version 0
    EXPECT_TRUE(tx.send(1));
    { auto dropped = std::move(tx); }
    // The handler runs after the sender is gone, yet gets success, because send had already
    // completed the wait.
    testing::settle(io);
    EXPECT_EQ(parked.calls, 1);
    EXPECT_FALSE(parked.ec);

    Changes last_change, after;
    copy.async_changed(asio::bind_executor(io, count_into(last_change)));
    testing::settle(io);
    EXPECT_FALSE(last_change.ec);  // version 1 is still news to the copy
    copy.async_changed(asio::bind_executor(io, count_into(after)));
    testing::settle(io);
    EXPECT_EQ(after.ec, error::closed);
}

TEST(Watch, CancelledWaitMarksNothingSeen) {
    asio::io_context io;
    auto [tx, rx] = watch<int>(0);
    asio::cancellation_signal cancel;
    Changes c;
    rx.async_changed(asio::bind_cancellation_slot(cancel.slot(), asio::bind_executor(io, count_into(c))));
    testing::settle(io);
    cancel.emit(asio::cancellation_type::terminal);
    testing::settle(io);
    EXPECT_EQ(c.ec, asio::error::operation_aborted);
    EXPECT_TRUE(tx.send(1));
    // The aborted wait did not consume the later change, so a new wait would still report it.
    EXPECT_TRUE(rx.has_changed());
}

// The coroutine takes its receiver by value, so it does not depend on the caller's copy. Sends may
// outrun it (it can read 3 and then 7), so it checks order and not that it met every value.
asio::awaitable<int> follow(WatchReceiver<int> rx, std::shared_ptr<std::atomic<bool>> monotonic) {
    int last = rx.value();
    for (;;) {
        // as_tuple delivers the closed error as a value, so the loop ends normally instead of by
        // an exception.
        auto [ec] = co_await rx.async_changed(asio::as_tuple(asio::use_awaitable));
        if (ec) break;
        int now = rx.value();
        if (now < last) monotonic->store(false);
        last = now;
    }
    co_return rx.value();
}

TEST(Watch, StressOneSenderThreadManyReceiverTasksSeeTheLastValue) {
    // Declared first and so destroyed last: a hang while the Runtime shuts down is caught too.
    testing::Watchdog watchdog;
    constexpr int kLast = 20000;
    Runtime runtime(4);
    auto [tx, rx] = watch<int>(0);
    auto monotonic = std::make_shared<std::atomic<bool>>(true);
    std::vector<TaskHandle<int>> followers;
    for (int i = 0; i < 8; ++i) followers.push_back(spawn(runtime.executor(), follow(rx, monotonic)));
    std::thread sender([tx = std::move(tx)]() mutable {
        for (int v = 1; v <= kLast; ++v) tx.send(v);
    });  // the sender drops at the end of the thread: followers see closed
    sender.join();
    for (auto& f : followers) EXPECT_EQ(runtime.block_on(f.join()).value(), kLast);
    EXPECT_TRUE(monotonic->load());
}

}  // namespace
}  // namespace vantrel::rt
