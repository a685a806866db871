// An endpoint's connection tables: what the shutdown does to the connections registered before
// it, in each close order; that a connection registering after it is told so; and what a loop's
// own teardown leaves behind.
#include "subsystems/tov/connection/connection_tables.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/runtime.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

// Connections are registered with a real writer task parked on a channel, then close_all or remove
// is called, and the tables, the receiving ends and the writer's end flag show what happened. Both
// close orders send the signal and queue a close frame, but only signal_first also ends the
// writers and clears their entries; otherwise each loop does that through remove. Writers end on
// the runtime's threads, so the tests poll for it, for at most this long.
constexpr auto kBound = std::chrono::seconds(20);

enum class Why { notified, server_shutdown };
using Tables = ConnectionTables<Why>;

// The condition is asked once more after the deadline, so one that came true during the last sleep
// still counts.
bool wait_until(auto condition) {
    for (auto deadline = Clock::now() + kBound; Clock::now() < deadline;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Sets its flag when the task's frame goes away, however the task ends.
struct EndFlag {
    // Shared with the test, which reads it after the task's frame is gone.
    std::shared_ptr<std::atomic<bool>> flag;
    ~EndFlag() { flag->store(true); }
};

// Nothing is ever sent on this channel, so while the other half lives the task ends only when it
// is stopped from outside. That makes the flag evidence that the tables stopped it.
asio::awaitable<void> parked_writer(rt::OneshotReceiver<int> never, std::shared_ptr<std::atomic<bool>> ended) {
    EndFlag on_end{std::move(ended)};
    co_await never.receive();
}

// One registered connection, seen from its loop.
struct Connection {
    Uuid id;
    rt::Receiver<WsMessage> outgoing;
    rt::OneshotReceiver<Why> signal;
    // Dropping this would let the writer finish by itself, and its flag would then prove nothing
    // about the tables.
    rt::OneshotSender<int> keeps_writer_parked;
    std::shared_ptr<std::atomic<bool>> writer_ended = std::make_shared<std::atomic<bool>>(false);
    RequestTasksPtr tasks = std::make_shared<RequestTasks>();
    // What add returned: false once close_all has run.
    bool in_time = false;
};

// The channels are split here: the tables get the sending halves and the writer's handle, as the
// endpoint would hold them, and the returned Connection keeps the receiving halves to see what
// arrives.
Connection connect(Tables& tables, rt::Runtime& runtime) {
    auto [sender, outgoing] = rt::unbounded_channel<WsMessage>();
    auto [signal_tx, signal_rx] = rt::oneshot<Why>();
    auto [park_tx, park_rx] = rt::oneshot<int>();
    Connection c{Uuid::new_v4(), std::move(outgoing), std::move(signal_rx), std::move(park_tx)};
    // The writer shares the flag made with the Connection, so that object has to exist before the
    // task is spawned.
    auto writer = rt::spawn(runtime.executor(), parked_writer(std::move(park_rx), c.writer_ended));
    c.in_time = tables.add(c.id, {.sender = std::move(sender),
                                  .signal = std::move(signal_tx),
                                  .writer = std::move(writer),
                                  .request_tasks = c.tasks});
    return c;
}

// The drain is passed by reference, so each test declares it before the tables and it is destroyed
// after them.
Tables make_tables(CloseOrder order, ConnectionDrain& drain) {
    return Tables({.name = "test", .connections = "test connection(s)", .connection = "test conn_id",
                   .shutdown = Why::server_shutdown, .order = order},
                  drain);
}

class CloseAll : public ::testing::TestWithParam<CloseOrder> {};

TEST_P(CloseAll, SignalsEveryConnectionAndQueuesItsCloseFrame) {
    rt::Runtime runtime(2);
    ConnectionDrain drain;
    auto tables = make_tables(GetParam(), drain);
    auto first = connect(tables, runtime);
    auto second = connect(tables, runtime);
    ASSERT_TRUE(first.in_time);
    ASSERT_TRUE(second.in_time);

    tables.close_all();

    for (auto* c : {&first, &second}) {
        EXPECT_EQ(runtime.block_on(c->signal.receive()), Why::server_shutdown);
        // This does not wait: the close frame has to be in the queue by the time close_all
        // returns.
        auto queued = c->outgoing.try_receive();
        ASSERT_TRUE(queued);
        EXPECT_EQ(queued->kind, WsMessage::Kind::close);
        EXPECT_FALSE(tables.senders.contains(c->id));
        EXPECT_FALSE(tables.signals.contains(c->id));
    }
    if (GetParam() == CloseOrder::signal_first) {
        // The shutdown ends the writers and the request tasks itself.
        for (auto* c : {&first, &second}) {
            // Stopping a writer takes effect on a runtime thread, possibly after close_all has
            // returned, hence the polling.
            EXPECT_TRUE(wait_until([&] { return c->writer_ended->load(); }));
            EXPECT_FALSE(tables.writers.contains(c->id));
            EXPECT_FALSE(tables.request_tasks.contains(c->id));
        }
    } else {
        // The writers stay to deliver the close frames; each loop ends its own as it ends.
        for (auto* c : {&first, &second}) {
            EXPECT_TRUE(tables.writers.contains(c->id));
            // A writer stopped at this point could not send the close frame that was just queued.
            EXPECT_FALSE(c->writer_ended->load());
            tables.remove(c->id);
            EXPECT_TRUE(wait_until([&] { return c->writer_ended->load(); }));
        }
    }
}

TEST_P(CloseAll, AConnectionThatRegistersLaterIsToldItCameTooLate) {
    rt::Runtime runtime(2);
    ConnectionDrain drain;
    auto tables = make_tables(GetParam(), drain);
    // Even with no connection registered, this marks the tables as shut down for whoever comes
    // later.
    tables.close_all();
    auto late = connect(tables, runtime);
    EXPECT_FALSE(late.in_time);
    // Its entries are there for its own teardown, which ends its writer.
    EXPECT_TRUE(tables.signals.contains(late.id));
    // The late connection is still entered in the tables, so its loop can use the same teardown as
    // one that came in time.
    tables.remove(late.id);
    EXPECT_TRUE(wait_until([&] { return late.writer_ended->load(); }));
}

INSTANTIATE_TEST_SUITE_P(Orders, CloseAll, ::testing::Values(CloseOrder::signal_first, CloseOrder::close_frame_first),
                         [](const auto& info) {
                             // The names are spelled out because a parameterised test would
                             // otherwise be told apart only by index.
                             return info.param == CloseOrder::signal_first ? "SignalFirst" : "CloseFrameFirst";
                         });

TEST(ConnectionTables, TeardownLeavesNoEntryAndTheShutdownThenFindsNothing) {
    rt::Runtime runtime(2);
    ConnectionDrain drain;
    auto tables = make_tables(CloseOrder::signal_first, drain);
    auto c = connect(tables, runtime);
    tables.remove(c.id);

    EXPECT_FALSE(tables.senders.contains(c.id));
    EXPECT_FALSE(tables.signals.contains(c.id));
    EXPECT_FALSE(tables.writers.contains(c.id));
    EXPECT_FALSE(tables.request_tasks.contains(c.id));
    EXPECT_TRUE(wait_until([&] { return c.writer_ended->load(); }));

    tables.close_all();
    // The signal's sender went with the entries: dropped, never fired.
    EXPECT_EQ(runtime.block_on(c.signal.receive()), std::nullopt);
    EXPECT_FALSE(c.outgoing.try_receive());
}

TEST(ConnectionTables, HandlersAreCountedForTheLifeOfTheirLoops) {
    ConnectionDrain drain;
    auto tables = make_tables(CloseOrder::signal_first, drain);
    EXPECT_EQ(tables.handlers(), 0u);
    {
        // The count follows the lifetime of the returned objects, so leaving the block brings it
        // back to zero without a further call.
        auto first = tables.count_handler();
        auto second = tables.count_handler();
        EXPECT_EQ(tables.handlers(), 2u);
    }
    EXPECT_EQ(tables.handlers(), 0u);
}

}  // namespace
}  // namespace vantrel::tov
