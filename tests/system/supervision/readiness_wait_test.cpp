// The readiness wait over an event channel fed by the test: its four outcomes and the
// events it keeps.
#include <deque>
#include <optional>

#include <gtest/gtest.h>

#include "system/supervision/readiness_wait.h"
#include "system/supervision_test_support.h"

namespace vantrel::system {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using testing::exited;
using testing::running;

ProcessEvent out(std::string bytes) { return ProcessEvent{ProcessEvent::Stdout{std::move(bytes)}}; }
ProcessEvent err(std::string bytes) { return ProcessEvent{ProcessEvent::Stderr{std::move(bytes)}}; }
ProcessEvent state(ProcessState s) { return ProcessEvent{ProcessEvent::State{std::move(s)}}; }

struct Script {
    std::vector<ProcessEvent> queued;  // sent before the wait starts
    bool close_after = false;          // drop the sender once they are queued
};

struct WaitResult {
    ReadinessOutcome outcome;
    std::deque<ProcessEvent> taken;
    std::vector<ProcessEvent> left;
};

// The whole script is sent before the wait starts, so no sender runs beside it and events arrive
// in script order. The channel holds 128 events; a longer script would fail the try_send
// expectation.
asio::awaitable<WaitResult> run_wait(Script script, Readiness readiness) {
    auto [tx, rx] = rt::bounded_channel<ProcessEvent>(128);
    // Held in an optional so that it can be dropped early. When it is not, the sender lives until
    // the coroutine ends, which keeps the channel open during the wait; the timeout test depends
    // on that.
    std::optional<rt::Sender<ProcessEvent>> sender(std::move(tx));
    for (auto& e : script.queued) EXPECT_EQ(sender->try_send(std::move(e)), rt::TrySend::sent);
    if (script.close_after) sender.reset();
    WaitResult result{};
    // The wait writes the events it consumes into `taken`. The loop after it never blocks and
    // moves whatever is still queued into `left`, so the two together show where the wait stopped
    // reading.
    result.outcome = co_await wait_for_readiness(&rx, std::move(readiness), &result.taken);
    while (auto e = rx.try_receive()) result.left.push_back(std::move(*e));
    co_return result;
}

class ReadinessWait : public ::testing::Test {
protected:
    WaitResult run(Script script, Readiness readiness) {
        return runtime.block_on(run_wait(std::move(script), std::move(readiness)));
    }
    static Readiness stdout_line(std::chrono::nanoseconds timeout = 5s) {
        return Readiness{Readiness::StdoutLine{"ready", timeout}};
    }

    rt::Runtime runtime{2};
};

TEST_F(ReadinessWait, ReadyKeepsEveryEventUpToTheMarkerAndLeavesTheRest) {
    // The marker line starts as "rea" in the third event and ends with "dy\r\n" in the fourth.
    // "more" shares that fourth chunk, so it is kept with it, while "x\n" is an event of its own
    // and stays in the channel.
    auto r = run(Script{.queued = {state(running()), err("ready\n"), out("boot\nrea"), out("dy\r\nmore"), out("x\n")}},
                 stdout_line());
    EXPECT_EQ(r.outcome, ReadinessOutcome::ready);
    ASSERT_EQ(r.taken.size(), 4u);
    EXPECT_EQ(r.taken[0], state(running()));
    EXPECT_EQ(r.taken[1], err("ready\n"));  // standard error never makes a child ready
    EXPECT_EQ(r.taken[2], out("boot\nrea"));
    EXPECT_EQ(r.taken[3], out("dy\r\nmore"));
    ASSERT_EQ(r.left.size(), 1u);
    EXPECT_EQ(r.left[0], out("x\n"));
}

TEST_F(ReadinessWait, ATerminalStateEndsTheWaitAsExited) {
    // "ready" has no line feed yet, and stopping does not end the wait. The terminal state does,
    // as the third event taken; the "\n" that would have completed the marker stays behind.
    for (const ProcessState& end : {exited(3), exited(std::nullopt), testing::failed("wait failed")}) {
        auto r = run(Script{.queued = {out("ready"), state(testing::stopping()), state(end), out("\n")}},
                     stdout_line());
        EXPECT_EQ(r.outcome, ReadinessOutcome::exited);
        EXPECT_EQ(r.taken.size(), 3u);
        EXPECT_EQ(r.left.size(), 1u);
    }
}

TEST_F(ReadinessWait, ClosedChannelWithoutTheMarker) {
    // Closing the channel does not stand in for the missing line feed: "ready" remains an
    // unfinished line.
    auto r = run(Script{.queued = {out("ready")}, .close_after = true}, stdout_line());
    EXPECT_EQ(r.outcome, ReadinessOutcome::channel_closed);
    EXPECT_EQ(r.taken.size(), 1u);
}

TEST_F(ReadinessWait, TimesOutWhileTheChannelStaysQuiet) {
    // Read before the runtime starts the wait, so the measured span covers all of it and cannot
    // come out shorter than the 150 ms.
    const auto started = std::chrono::steady_clock::now();
    auto r = run(Script{.queued = {out("almost ready\n")}}, stdout_line(150ms));
    EXPECT_EQ(r.outcome, ReadinessOutcome::timed_out);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);
    EXPECT_EQ(r.taken.size(), 1u);
}

TEST_F(ReadinessWait, JsonEventMarker) {
    Readiness rule{Readiness::JsonEvent{"ready", 5s}};
    // The first chunk holds a complete event with another name and the start of the next, so the
    // scan must go on past a JSON line that does not match and carry the rest over.
    auto r = run(Script{.queued = {out("{\"event\":\"starting\"}\n{\"event\":\"re"), out("ady\",\"port\":4875}\r\n")}},
                 rule);
    EXPECT_EQ(r.outcome, ReadinessOutcome::ready);
    EXPECT_EQ(r.taken.size(), 2u);
}

}  // namespace
}  // namespace vantrel::system
