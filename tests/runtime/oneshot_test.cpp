/*
 * Checks that a single value passes from sender to receiver whichever side acts first, and that
 * dropping either side is reported to the other. Most tests start a receive with a callback that
 * fills an Outcome, then run an io_context by hand to see when it completes. The void and stress
 * tests use coroutines on a Runtime instead, the latter with senders spread over several threads.
 */
#include "runtime/oneshot.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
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

// A receive completed through a callback on a single-threaded io_context, so the
// test sees exactly when (and whether) it completes.
struct Outcome {
    int calls = 0;
    boost::system::error_code ec;
    std::optional<std::string> value;
};

// The handler writes through a reference, so the Outcome has to live until the io_context has run
// it.
auto record_into(Outcome& out) {
    return [&out](boost::system::error_code ec, std::optional<std::string> value) {
        ++out.calls;
        out.ec = ec;
        out.value = std::move(value);
    };
}

TEST(Oneshot, ValueSentBeforeTheReceiveStartedIsDelivered) {
    asio::io_context io;
    auto [tx, rx] = oneshot<std::string>();
    EXPECT_TRUE(tx.send("early"));
    Outcome out;
    rx.async_receive(asio::bind_executor(io, record_into(out)));
    // The value is already there, yet the handler waits for its executor to run, so a caller is
    // never re-entered from async_receive.
    EXPECT_EQ(out.calls, 0);  // never inline
    testing::settle(io);
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.ec);
    EXPECT_EQ(out.value, "early");
}

TEST(Oneshot, SendCompletesAPendingReceiveThroughItsExecutorNotInline) {
    asio::io_context io;
    auto [tx, rx] = oneshot<std::string>();
    Outcome out;
    rx.async_receive(asio::bind_executor(io, record_into(out)));
    testing::settle(io);
    EXPECT_EQ(out.calls, 0);
    EXPECT_TRUE(tx.send("late"));
    EXPECT_EQ(out.calls, 0);
    testing::settle(io);
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.value, "late");
}

TEST(Oneshot, DroppedSenderIsSeenAsClosedWhetherTheReceiveWasPendingOrNot) {
    // With false the sender is gone before the receive starts, and with true the receive is
    // already registered when the sender goes. Both must end in the same closed error.
    for (bool pending : {false, true}) {
        asio::io_context io;
        auto [tx, rx] = oneshot<std::string>();
        Outcome out;
        if (pending) rx.async_receive(asio::bind_executor(io, record_into(out)));
        { auto dropped = std::move(tx); }
        if (!pending) rx.async_receive(asio::bind_executor(io, record_into(out)));
        testing::settle(io);
        EXPECT_EQ(out.calls, 1) << "pending=" << pending;
        EXPECT_EQ(out.ec, error::closed) << "pending=" << pending;
        EXPECT_EQ(out.ec.message(), "channel closed");
        EXPECT_FALSE(out.value.has_value());
    }
}

TEST(Oneshot, SendFailsWhenTheReceiverIsGone) {
    auto [tx, rx] = oneshot<std::string>();
    { auto dropped = std::move(rx); }
    EXPECT_FALSE(tx.send("nobody"));
}

TEST(Oneshot, CancelledReceiveTakesNothingAndTheNextReceiveGetsTheValue) {
    asio::io_context io;
    auto [tx, rx] = oneshot<std::string>();
    asio::cancellation_signal cancel;
    Outcome first;
    rx.async_receive(asio::bind_cancellation_slot(cancel.slot(), asio::bind_executor(io, record_into(first))));
    testing::settle(io);
    // Cancelling ends this one receive and leaves the channel open, so the send below still
    // succeeds and the same rx can be used again.
    cancel.emit(asio::cancellation_type::terminal);
    testing::settle(io);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.ec, asio::error::operation_aborted);

    EXPECT_TRUE(tx.send("kept"));
    Outcome second;
    rx.async_receive(asio::bind_executor(io, record_into(second)));
    testing::settle(io);
    // The first handler must not run again when the value arrives; only the second receive may
    // take it.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.value, "kept");
}

// Takes the receiver by value so that it lives in the coroutine frame for as long as the receive
// is pending. An empty result means the sender was dropped.
asio::awaitable<bool> receive_unit(OneshotReceiver<void> rx) {
    auto value = co_await rx.receive();
    co_return value.has_value();
}

TEST(Oneshot, VoidOneshotSignalsOrReportsTheDrop) {
    testing::Watchdog watchdog;
    Runtime runtime(2);
    auto [tx, rx] = oneshot<void>();
    EXPECT_TRUE(tx.send());
    EXPECT_TRUE(runtime.block_on(receive_unit(std::move(rx))));
    auto [tx2, rx2] = oneshot<void>();
    { auto dropped = std::move(tx2); }
    EXPECT_FALSE(runtime.block_on(receive_unit(std::move(rx2))));
}

// Owns all the receivers and awaits them in index order, so values sent out of order have to stay
// in their channels until their turn comes.
asio::awaitable<long> receive_all(std::vector<OneshotReceiver<int>> receivers) {
    long sum = 0;
    for (auto& rx : receivers) {
        auto value = co_await rx.receive();
        // A missing value subtracts a million instead of being skipped, so a lost send of 0
        // changes the sum too.
        sum += value.value_or(-1'000'000);
    }
    co_return sum;
}

TEST(Oneshot, StressSendersOnSeveralThreadsReceiversOnTheRuntime) {
    testing::Watchdog watchdog;
    constexpr int kPairs = 2000;
    constexpr int kThreads = 4;
    Runtime runtime(4);
    std::vector<OneshotSender<int>> senders;
    std::vector<OneshotReceiver<int>> receivers;
    for (int i = 0; i < kPairs; ++i) {
        auto [tx, rx] = oneshot<int>();
        senders.push_back(std::move(tx));
        receivers.push_back(std::move(rx));
    }
    // Started before the sending threads, so some receives can find their value waiting and others
    // have to wait for it.
    auto task = spawn(runtime.executor(), receive_all(std::move(receivers)));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&senders, t] {
            // Each thread steps by 4 from its own start, so thread 1 uses senders 1, 5, 9 and so
            // on. No sender is touched by two threads, and the vector itself is not changed while
            // they run.
            for (int i = t; i < kPairs; i += kThreads) senders[i].send(i);
        });
    }
    for (auto& t : threads) t.join();
    auto sum = runtime.block_on(task.join());
    ASSERT_TRUE(sum.has_value());
    // The values 0 to 1999 add up to 2000 * 1999 / 2 = 1999000.
    EXPECT_EQ(*sum, static_cast<long>(kPairs) * (kPairs - 1) / 2);
}

}  // namespace
}  // namespace vantrel::rt
