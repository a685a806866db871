/*
 * Exercises bounded and unbounded channels: order of delivery, closing from either end, waiting
 * for room, and cancellation. The small tests drive one io_context by hand: they start an
 * operation, let the ready handlers run and inspect what was recorded, so their steps are
 * deterministic. The stress tests use a multi-threaded runtime and real threads, and check
 * afterwards that each producer's values arrived complete and in order. In both kinds, a channel
 * ends once its last sender is gone and its queue is empty.
 */
#include "runtime/channel.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include "runtime/oneshot.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "runtime/test_support.h"

namespace vantrel::rt {
namespace {

// The call count is kept beside the result because a handler must run exactly once: 0 means still
// waiting, and more than 1 means it was completed twice.
struct Received {
    int calls = 0;
    boost::system::error_code ec;
    std::optional<int> value;
};

// The handler keeps a reference, so the record must outlive the pending operation.
auto record_into(Received& r) {
    return [&r](boost::system::error_code ec, std::optional<int> value) {
        ++r.calls;
        r.ec = ec;
        r.value = value;
    };
}

struct Sent {
    int calls = 0;
    boost::system::error_code ec;
};

auto sent_into(Sent& s) {
    return [&s](boost::system::error_code ec) {
        ++s.calls;
        s.ec = ec;
    };
}

// Call this only when a value is queued or the channel has ended. The record is a local, so a
// receive still waiting on return would later write to a variable that is gone.
Received receive_now(asio::io_context& io, Receiver<int>& rx) {
    Received r;
    rx.async_receive(asio::bind_executor(io, record_into(r)));
    testing::settle(io);
    return r;
}

TEST(Channel, DeliversInOrderThenClosedOnceEverySenderIsGone) {
    asio::io_context io;
    auto [tx, rx] = unbounded_channel<int>();
    // A copy is a further sender on the same channel, so losing the first one must not end it.
    auto tx2 = tx;
    EXPECT_TRUE(tx.send(1));
    EXPECT_TRUE(tx2.send(2));
    { auto gone = std::move(tx); }
    EXPECT_TRUE(tx2.send(3));
    { auto gone = std::move(tx2); }
    // No sender is left by now, yet the three queued values come out before the end is reported.
    for (int expected : {1, 2, 3}) EXPECT_EQ(receive_now(io, rx).value, expected);
    auto end = receive_now(io, rx);
    EXPECT_EQ(end.ec, error::closed);
    EXPECT_FALSE(end.value.has_value());
}

TEST(Channel, ParkedReceiveSeesClosedWhenTheLastSenderGoes) {
    asio::io_context io;
    auto [tx, rx] = unbounded_channel<int>();
    Received r;
    rx.async_receive(asio::bind_executor(io, record_into(r)));
    testing::settle(io);
    // Proves that the receive is really waiting, so the later completion can only come from the
    // sender's departure.
    EXPECT_EQ(r.calls, 0);
    { auto gone = std::move(tx); }
    testing::settle(io);
    EXPECT_EQ(r.ec, error::closed);
}

TEST(Channel, ReceiverGoneOrClosedMakesSendsFail) {
    asio::io_context io;
    {
        auto [tx, rx] = unbounded_channel<int>();
        { auto gone = std::move(rx); }
        EXPECT_FALSE(tx.send(1));
        EXPECT_EQ(tx.try_send(1), TrySendResult::closed);
    }
    {
        auto [tx, rx] = unbounded_channel<int>();
        EXPECT_TRUE(tx.send(1));
        // Closing refuses new values while the receiver itself stays usable, unlike the case above
        // where it is destroyed.
        rx.close();
        EXPECT_FALSE(tx.send(2));
        EXPECT_EQ(receive_now(io, rx).value, 1);  // what was queued stays receivable
        EXPECT_EQ(receive_now(io, rx).ec, error::closed);
    }
}

TEST(Channel, BoundedTrySendReportsSentFullAndClosed) {
    // With room for two, the third send is full; taking 1 frees a place for 4. At the last send
    // the queue holds 2 and 4 again, so "closed" must win over "full".
    auto [tx, rx] = bounded_channel<int>(2);
    std::vector<TrySendResult> results;
    results.push_back(tx.try_send(1));
    results.push_back(tx.try_send(2));
    results.push_back(tx.try_send(3));
    EXPECT_EQ(rx.try_receive(), 1);
    results.push_back(tx.try_send(4));
    rx.close();
    results.push_back(tx.try_send(5));
    EXPECT_EQ(results, (std::vector<TrySendResult>{TrySendResult::sent, TrySendResult::sent, TrySendResult::full,
                                                   TrySendResult::sent, TrySendResult::closed}));
    EXPECT_EQ(rx.try_receive(), 2);
    EXPECT_EQ(rx.try_receive(), 4);
    EXPECT_EQ(rx.try_receive(), std::nullopt);
}

TEST(Channel, AsyncSendWaitsForRoomInArrivalOrder) {
    asio::io_context io;
    auto [tx, rx] = bounded_channel<int>(1);
    ASSERT_EQ(tx.try_send(1), TrySendResult::sent);
    Sent second, third;
    tx.async_send(2, asio::bind_executor(io, sent_into(second)));
    tx.async_send(3, asio::bind_executor(io, sent_into(third)));
    testing::settle(io);
    EXPECT_EQ(second.calls + third.calls, 0);
    EXPECT_EQ(tx.try_send(9), TrySendResult::full);  // no overtaking the waiting senders

    // Taking 1 frees the single place, which goes to the sender of 2 alone; the sender of 3 gets
    // in only when 2 is taken.
    EXPECT_EQ(receive_now(io, rx).value, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(third.calls, 0);
    EXPECT_EQ(receive_now(io, rx).value, 2);
    EXPECT_EQ(receive_now(io, rx).value, 3);
    EXPECT_EQ(third.calls, 1);
    EXPECT_FALSE(third.ec);
}

// The value 2 never found room, so its sender must be told instead of waiting forever.
TEST(Channel, WaitingSenderSeesClosedWhenTheReceiverGoes) {
    asio::io_context io;
    auto [tx, rx] = bounded_channel<int>(1);
    ASSERT_EQ(tx.try_send(1), TrySendResult::sent);
    Sent waiting;
    tx.async_send(2, asio::bind_executor(io, sent_into(waiting)));
    testing::settle(io);
    { auto gone = std::move(rx); }
    testing::settle(io);
    EXPECT_EQ(waiting.ec, error::closed);
}

TEST(Channel, CancelledReceiveTakesNothing) {
    asio::io_context io;
    auto [tx, rx] = unbounded_channel<int>();
    asio::cancellation_signal cancel;
    Received cancelled;
    // The signal must outlive the receive, since the slot belongs to it.
    rx.async_receive(asio::bind_cancellation_slot(cancel.slot(), asio::bind_executor(io, record_into(cancelled))));
    testing::settle(io);
    cancel.emit(asio::cancellation_type::terminal);
    testing::settle(io);
    EXPECT_EQ(cancelled.ec, asio::error::operation_aborted);
    EXPECT_TRUE(tx.send(7));
    // The value goes to the new receive. If the cancelled one were still registered, it would
    // swallow the 7 or be called a second time.
    EXPECT_EQ(receive_now(io, rx).value, 7);
    EXPECT_EQ(cancelled.calls, 1);
}

// A receive loop that cancels every receive right after starting it, on a strand,
// while producers send from other threads: completions race with cancellations.
class CancellingConsumer : public std::enable_shared_from_this<CancellingConsumer> {
public:
    CancellingConsumer(asio::any_io_executor ex, Receiver<std::pair<int, int>> rx, OneshotSender<void> first_abort,
                       OneshotSender<void> done)
        : strand_(asio::make_strand(ex)),
          rx_(std::move(rx)),
          first_abort_(std::move(first_abort)),
          done_(std::move(done)) {}

    // Kept out of the constructor because shared_from_this works only once a shared_ptr owns the
    // object. Posting puts even the first receive on the strand.
    void start() {
        asio::post(strand_, [self = shared_from_this()] { self->receive(); });
    }

    // Read after `done` fired.
    std::map<int, std::vector<int>> by_producer;
    int aborted = 0;

private:
    void receive() {
        auto self = shared_from_this();
        // The handler holds a shared pointer, which keeps the consumer alive while a receive is
        // pending.
        rx_.async_receive(asio::bind_cancellation_slot(
            cancel_.slot(), asio::bind_executor(strand_, [self](boost::system::error_code ec, auto value) {
                self->on_receive(ec, std::move(value));
            })));
        // Emitting on the strand keeps it from running at the same time as the code that binds the
        // slot, as a cancellation signal is not thread-safe. If the receive has already completed,
        // the emit may hit the following one, which merely ends that one early.
        asio::post(strand_, [self] { self->cancel_.emit(asio::cancellation_type::terminal); });
    }

    // Runs on the strand, so the map and the counter need no lock. Closed ends the loop; after any
    // other outcome, a new receive is started.
    void on_receive(boost::system::error_code ec, std::optional<std::pair<int, int>> value) {
        if (ec == error::closed) {
            done_.send();
            return;
        }
        // The count rises on each abort, but the signal is sent for the first one only, since a
        // oneshot can be used once.
        if (ec == asio::error::operation_aborted && ++aborted == 1) first_abort_.send();
        // Tested apart from the error code, so a value is recorded whatever code comes with it.
        if (value) by_producer[value->first].push_back(value->second);
        receive();
    }

    asio::strand<asio::any_io_executor> strand_;
    Receiver<std::pair<int, int>> rx_;
    OneshotSender<void> first_abort_;
    OneshotSender<void> done_;
    asio::cancellation_signal cancel_;
};

TEST(Channel, StressCancellationRacingWithSendsLosesNothing) {
    testing::Watchdog watchdog;
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 3000;
    Runtime runtime(4);
    auto [tx, rx] = unbounded_channel<std::pair<int, int>>();
    auto [first_abort_tx, first_abort_rx] = oneshot<void>();
    auto [done_tx, done_rx] = oneshot<void>();
    auto consumer = std::make_shared<CancellingConsumer>(runtime.executor(), std::move(rx),
                                                         std::move(first_abort_tx), std::move(done_tx));
    consumer->start();
    // From here on the consumer keeps parking and cancelling receives while the
    // producers send: completions and cancellations race.
    runtime.block_on(first_abort_rx.receive());
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // Each thread owns a copy of the sender, which goes away with the thread. A failed ASSERT
        // leaves only this lambda, and the size check below then shows the shortfall.
        producers.emplace_back([tx, p]() mutable {
            for (int i = 0; i < kPerProducer; ++i) ASSERT_TRUE(tx.send({p, i}));
        });
    }
    { auto gone = std::move(tx); }
    for (auto& t : producers) t.join();
    // This fires after the queue is drained and the channel has ended, so the map is complete and
    // no longer changes when it is read here.
    runtime.block_on(done_rx.receive());
    ASSERT_EQ(consumer->by_producer.size(), static_cast<std::size_t>(kProducers));
    for (auto& [producer, values] : consumer->by_producer) {
        ASSERT_EQ(values.size(), static_cast<std::size_t>(kPerProducer)) << "producer " << producer;
        // Expecting exactly i at place i catches lost, doubled and swapped values alike.
        for (int i = 0; i < kPerProducer; ++i) ASSERT_EQ(values[i], i) << "producer " << producer;
    }
}

// The sender is taken by value and lives in the coroutine frame, so the channel stays open until
// this producer ends. With use_awaitable, a failed send throws out of the loop.
asio::awaitable<void> produce_async(Sender<int> tx, int base, int count) {
    for (int i = 0; i < count; ++i) co_await tx.async_send(base + i, asio::use_awaitable);
}

// An empty result ends the loop, which happens once the senders are gone and the queue is drained.
asio::awaitable<std::vector<int>> drain(Receiver<int> rx) {
    std::vector<int> all;
    while (auto value = co_await rx.receive()) all.push_back(*value);
    co_return all;
}

TEST(Channel, StressBoundedChannelWithWaitingAndTryingSenders) {
    testing::Watchdog watchdog;
    constexpr int kPer = 4000;
    Runtime runtime(4);
    // Room for 8 against 20000 values from five producers keeps the channel full much of the time,
    // so both ways of waiting are used.
    auto [tx, rx] = bounded_channel<int>(8);
    auto consumer = spawn(runtime.executor(), drain(std::move(rx)));
    std::vector<TaskHandle<void>> async_producers;
    // Producers 0 to 2 wait inside async_send, while 3 and 4 retry from plain threads. Each has
    // its own block of 4000 numbers, so a value alone tells who sent it.
    for (int p = 0; p < 3; ++p) async_producers.push_back(spawn(runtime.executor(), produce_async(tx, p * kPer, kPer)));
    std::vector<std::thread> threads;
    for (int p = 3; p < 5; ++p) {
        threads.emplace_back([tx, p]() mutable {
            for (int i = 0; i < kPer; ++i) {
                while (tx.try_send(p * kPer + i) == TrySendResult::full) std::this_thread::yield();
            }
        });
    }
    { auto gone = std::move(tx); }
    for (auto& t : threads) t.join();
    for (auto& p : async_producers) EXPECT_TRUE(runtime.block_on(p.join()).has_value());
    // The consumer can finish only after every sender is gone, so the test's own sender has to be
    // dropped before this wait.
    auto all = runtime.block_on(consumer.join());
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), static_cast<std::size_t>(5 * kPer));
    std::vector<int> next(5, 0);
    for (int v : *all) {
        // For example, 8001 is item 1 of producer 2, as 8001 / 4000 is 2 with 1 left over.
        // Producers may interleave freely, but each one's items must count up without a gap.
        int producer = v / kPer;
        ASSERT_EQ(v % kPer, next[producer]) << "out of order for producer " << producer;
        ++next[producer];
    }
}

}  // namespace
}  // namespace vantrel::rt
