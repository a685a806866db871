/*
 * Checks that select waits on two operations at once, reports which completed, and cancels the
 * others without losing their messages. The coroutines build channels, oneshots or a Notify, pass
 * their unstarted operations to select and return what they saw, and the tests run them with
 * block_on. Completed operations are listed in ready, with the first one in index, and each result
 * is an optional that is empty if the operation was cancelled.
 */
#include "runtime/select.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/deferred.hpp>
#include <gtest/gtest.h>

#include "runtime/channel.h"
#include "runtime/notify.h"
#include "runtime/oneshot.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "runtime/test_support.h"

namespace vantrel::rt {
namespace {

class SelectTest : public ::testing::Test {
protected:
    testing::Watchdog watchdog_;
    Runtime runtime_{4};
};

struct BothReady {
    std::vector<std::size_t> ready;
    std::optional<int> number;
    std::optional<std::string> word;
};

asio::awaitable<BothReady> select_both_ready() {
    auto [numbers_tx, numbers] = unbounded_channel<int>();
    auto [words_tx, words] = unbounded_channel<std::string>();
    numbers_tx.send(1);
    words_tx.send("one");
    // asio::deferred packages each operation without starting it, so select itself starts both.
    // With a message waiting in each channel, both can complete in the same round.
    auto r = co_await select(numbers.async_receive(asio::deferred), words.async_receive(asio::deferred));
    BothReady out;
    out.ready = r.ready;
    EXPECT_EQ(r.index, r.ready.front());
    // A result holds the handler's arguments as a tuple: element 0 is the error code and element 1
    // the optional message.
    if (auto& n = r.get<0>()) out.number = std::get<1>(*n);
    if (auto& w = r.get<1>()) out.word = std::get<1>(*w);
    co_return out;
}

TEST_F(SelectTest, BothSourcesReadyDeliversBothResultsInRandomOrder) {
    std::set<std::size_t> firsts;
    for (int i = 0; i < 64; ++i) {
        auto out = runtime_.block_on(select_both_ready());
        ASSERT_EQ(out.ready.size(), 2u);
        EXPECT_EQ(out.number, 1);
        EXPECT_EQ(out.word, "one");
        // Collects which index came first in each round, so that a select which always favours one
        // source is noticed.
        firsts.insert(out.ready.front());
    }
    // With a fair pick, 64 rounds all starting with the same index has odds 2^-63.
    EXPECT_EQ(firsts, (std::set<std::size_t>{0, 1}));
}

struct OneReady {
    // 99 is no valid index, so a result that was never filled in cannot look like a win for source
    // 0.
    std::size_t index = 99;
    bool second_empty = false;
    std::optional<int> later;
};

asio::awaitable<OneReady> select_one_ready() {
    auto [a_tx, a] = unbounded_channel<int>();
    auto [b_tx, b] = unbounded_channel<int>();
    a_tx.send(10);
    auto r = co_await select(a.async_receive(asio::deferred), b.async_receive(asio::deferred));
    OneReady out;
    out.index = r.index;
    out.second_empty = !r.get<1>().has_value();
    // The cancelled receive on `b` took nothing: a later message is there for the next one.
    b_tx.send(20);
    out.later = co_await b.receive();
    co_return out;
}

TEST_F(SelectTest, TheOtherOperationIsCancelledAndLosesNothing) {
    auto out = runtime_.block_on(select_one_ready());
    EXPECT_EQ(out.index, 0u);
    EXPECT_TRUE(out.second_empty);
    EXPECT_EQ(out.later, 20);
}

asio::awaitable<boost::system::error_code> select_closed_source() {
    // a_tx stays alive and sends nothing, so the receive on a cannot complete and only the closed
    // oneshot can end the select.
    auto [a_tx, a] = unbounded_channel<int>();
    auto [stop_tx, stop] = oneshot<void>();
    { auto dropped = std::move(stop_tx); }
    auto r = co_await select(a.async_receive(asio::deferred), stop.async_receive(asio::deferred));
    EXPECT_EQ(r.index, 1u);
    // Operation 1 won by completing with an error, so its result is present and carries that error
    // code.
    co_return std::get<0>(*r.get<1>());
}

TEST_F(SelectTest, AClosedSourceIsACompletionNotACancellation) {
    EXPECT_EQ(runtime_.block_on(select_closed_source()), error::closed);
}

asio::awaitable<int> select_until_aborted(std::shared_ptr<Receiver<int>> rx, std::shared_ptr<Notify> never,
                                          OneshotSender<void> waiting) {
    // Sent before the select is entered, so the abort may arrive just before the operations start
    // or while they are pending. Both must end the task as cancelled.
    waiting.send();
    auto r = co_await select(rx->async_receive(asio::deferred), never->async_wait(asio::deferred));
    co_return static_cast<int>(r.index);
}

asio::awaitable<TaskResult<int>> abort_selecting_task(asio::any_io_executor ex, std::shared_ptr<Receiver<int>> rx) {
    auto never = std::make_shared<Notify>();
    auto [waiting_tx, waiting_rx] = oneshot<void>();
    auto task = spawn(ex, select_until_aborted(rx, never, std::move(waiting_tx)));
    co_await waiting_rx.receive();
    task.abort();
    auto result = co_await task.join();
    co_return result;
}

TEST_F(SelectTest, AbortingTheSelectingTaskCancelsEveryOperation) {
    auto [tx, rx] = unbounded_channel<int>();
    // Shared with the task so that the receiver survives the abort and can be read again
    // afterwards.
    auto shared_rx = std::make_shared<Receiver<int>>(std::move(rx));
    auto result = runtime_.block_on(abort_selecting_task(runtime_.executor(), shared_rx));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, TaskFailure::Kind::cancelled);
    tx.send(3);
    // If the aborted receive were still registered it could take the 3, and this call would find
    // the channel empty.
    EXPECT_EQ(shared_rx->try_receive(), 3);
}

asio::awaitable<std::vector<int>> merge(Receiver<int> a, Receiver<int> b) {
    std::vector<int> all;
    bool a_open = true, b_open = true;
    // Stops as soon as one side closes, because a receive on a closed channel completes at once
    // and would keep winning. The loops below then drain whichever side is still open.
    while (a_open && b_open) {
        auto r = co_await select(a.async_receive(asio::deferred), b.async_receive(asio::deferred));
        // Goes through every completed operation, not just r.index. When both complete in one
        // round, each has already taken its message out of its channel, and skipping one would
        // lose it.
        for (std::size_t i : r.ready) {
            // A single reference can stand for either result only because both channels carry int.
            auto& result = i == 0 ? r.get<0>() : r.get<1>();
            auto& [ec, value] = *result;
            if (ec == error::closed) (i == 0 ? a_open : b_open) = false;
            if (value) all.push_back(*value);
        }
    }
    while (a_open) {
        auto value = co_await a.receive();
        if (!value) break;
        all.push_back(*value);
    }
    while (b_open) {
        auto value = co_await b.receive();
        if (!value) break;
        all.push_back(*value);
    }
    co_return all;
}

TEST_F(SelectTest, StressTwoSourcesFedFromThreadsLoseNothing) {
    constexpr int kPer = 5000;
    auto [a_tx, a] = unbounded_channel<int>();
    auto [b_tx, b] = unbounded_channel<int>();
    auto merger = spawn(runtime_.executor(), merge(std::move(a), std::move(b)));
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        // Even producers get a copy of the sender for a, odd ones of the sender for b, so each
        // channel has two producers. A channel closes only when all its senders are gone, which is
        // why the originals are dropped as well; otherwise merge would never finish.
        auto tx = p % 2 == 0 ? a_tx : b_tx;
        producers.emplace_back([tx, p]() mutable {
            // The producer and its position are packed into one number: producer 2 at step 17
            // sends 10017, and 10017 / 5000 = 2 with remainder 17 gives both back.
            for (int i = 0; i < kPer; ++i) tx.send(p * kPer + i);
        });
    }
    { auto gone_a = std::move(a_tx); auto gone_b = std::move(b_tx); }
    for (auto& t : producers) t.join();
    auto all = runtime_.block_on(merger.join());
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), static_cast<std::size_t>(4 * kPer));
    // Holds the next step expected from each producer. Merging may interleave producers freely,
    // but the values of one producer must arrive in order, without gaps or repeats.
    std::vector<int> next(4, 0);
    for (int v : *all) {
        int producer = v / kPer;
        ASSERT_EQ(v % kPer, next[producer]) << "producer " << producer;
        ++next[producer];
    }
}

}  // namespace
}  // namespace vantrel::rt
