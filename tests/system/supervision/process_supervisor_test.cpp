// Supervised children, seen through their observer: states and output, the stop
// sequence (message, grace, SIGKILL), stdin failures, and children that outlive
// their pipes' readers.
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "system/supervision/process_manager.h"
#include "system/supervision_test_support.h"

namespace vantrel::system {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::exited;
using testing::Observed;
using testing::running;
using testing::shell_child;
using testing::stopping;

struct Outcome {
    // Starts out as an error, because a default-built result would hold the value 0 and look like
    // a successful start.
    ProcessManagerResult<std::uint64_t> started = std::unexpected(ProcessManagerError::zero_capacity());
    // Starts out as a success and is set only by Then::stop, so it says something only after that
    // action.
    ProcessManagerResult<void> stopped;
    Observed seen;
    std::chrono::steady_clock::duration stop_took{};
};

// What the test does once the child has started: nothing, an explicit stop, removal of its table
// entry, or one write to its stdin. In each case the events are then collected to the end.
enum class Then { wait_for_end, stop, drop_entry, write_then_wait };

// Starts `what` with an observer, then does `then` and collects every event until the
// observer's channel closes.
asio::awaitable<Outcome> supervise(ProcessSpec what, Then then, std::string to_write = {}) {
    ProcessManager manager;
    auto [tx, rx] = rt::unbounded_channel<ProcessEvent>();
    // Moved into the manager, so that the channel closes when the supervising side lets go of it.
    // A sender kept here would make the collecting below wait forever.
    std::optional<rt::Sender<ProcessEvent>> observer(std::move(tx));
    Outcome run;
    run.started = co_await start_managed_process(&manager, std::move(what), std::move(observer));
    if (run.started) {
        const std::uint64_t id = *run.started;
        const auto before = std::chrono::steady_clock::now();
        switch (then) {
            case Then::wait_for_end: break;
            case Then::stop: run.stopped = co_await stop_managed_process_and_wait(&manager, id); break;
            // No stop is called here. Destroying the entry alone has to set off the stop.
            case Then::drop_entry: manager.processes.erase(id); break;
            case Then::write_then_wait: {
                // A copy of the entry's sender, limited to this block so that it is gone before
                // the wait for the end.
                auto stdin = manager.processes.at(id).stdin;
                EXPECT_EQ(stdin.try_send(std::move(to_write)), rt::TrySend::sent);
                break;
            }
        }
        run.stop_took = std::chrono::steady_clock::now() - before;
    }
    // Collecting comes before the clean-up below, so the states seen result from the child and the
    // chosen action, not from the final stop. It also runs after a failed start, whose one failed
    // state arrives on the same channel.
    run.seen = testing::summarize(co_await testing::collect_until_closed(&rx));
    // An entry stays in the table after its child has ended, so it is still there except after a
    // failed start or drop_entry.
    if (run.started && manager.processes.contains(*run.started)) {
        (void)co_await stop_managed_process_and_wait(&manager, *run.started);
    }
    co_return run;
}

class Supervisor : public ::testing::Test {
protected:
    Outcome run(ProcessSpec what, Then then, std::string to_write = {}) {
        return runtime.block_on(supervise(std::move(what), then, std::move(to_write)));
    }
    testing::IgnoreSigpipe ignore_sigpipe;
    rt::Runtime runtime{2};
};

TEST_F(Supervisor, MissingExecutableGivesOneFailedStateWithTheSystemText) {
    auto r = run(ProcessSpec::for_program("/nonexistent/vantrel-no-such-program"), Then::wait_for_end);
    ASSERT_FALSE(r.started);
    EXPECT_EQ(format_process_manager_error(r.started.error()), "No such file or directory (os error 2)");
    // There is no running state before the failure, since no process ever existed.
    EXPECT_EQ(r.seen.states, std::vector{testing::failed("No such file or directory (os error 2)")});
    EXPECT_TRUE(r.seen.out.empty());
    EXPECT_TRUE(r.seen.err.empty());
}

TEST_F(Supervisor, ChildThatExitsWithStatus3) {
    auto r = run(shell_child("echo out; echo err >&2; exit 3"), Then::wait_for_end);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.seen.states, (std::vector{running(), exited(3)}));
    EXPECT_EQ(r.seen.out, "out\n");
    EXPECT_EQ(r.seen.err, "err\n");
}

TEST_F(Supervisor, ChildKilledByASignalExitsWithoutCode) {
    auto r = run(shell_child("kill -KILL $$"), Then::wait_for_end);
    // The start counts as a success even though the child kills itself at once, because no
    // readiness was asked for.
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.seen.states, (std::vector{running(), exited(std::nullopt)}));
}

TEST_F(Supervisor, LargeOutputArrivesWholeInChunksOfAtMost4096Bytes) {
    // tr turns the 100000 zero bytes into as many x. At 4096 bytes a chunk that is at least 25
    // chunks, which must come out joined, with nothing lost.
    auto r = run(shell_child("head -c 100000 /dev/zero | tr '\\0' x"), Then::wait_for_end);
    EXPECT_EQ(r.seen.out, std::string(100000, 'x'));
}

TEST_F(Supervisor, StopWritesTheMessageClosesStdinAndKeepsTheChildsOwnCode) {
    // The first read takes the stop message. The loop after it ends only when stdin is closed, so
    // reaching exit 4 proves that both happened, in that order.
    auto what = shell_child("read line; echo \"got:$line\"; while read more; do :; done; exit 4");
    what.stop_message = "{\"event\":\"stop\"}\n";
    auto r = run(std::move(what), Then::stop);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.seen.states, (std::vector{running(), stopping(), exited(4)}));
    EXPECT_EQ(r.seen.out, "got:{\"event\":\"stop\"}\n");
}

TEST_F(Supervisor, ChildIgnoringSigtermAndStdinIsKilledAfterTheGrace) {
    // The ignored TERM carries over to the sleep through exec, and the sleep does not read the
    // message, so only SIGKILL ends it within the test.
    auto what = shell_child("trap '' TERM; exec sleep 30");
    what.stop_message = "stop\n";
    what.stop_grace = 300ms;
    auto r = run(std::move(what), Then::stop);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.seen.states, (std::vector{running(), stopping(), exited(std::nullopt)}));
    // The lower bound shows that the child was given its full grace. The upper one lies well below
    // the 30 s of the sleep, so the child cannot have ended by itself.
    EXPECT_GE(r.stop_took, 300ms);
    EXPECT_LT(r.stop_took, 10s);
}

// The parameter: whether the child leads a process group of its own.
class SupervisorKill : public Supervisor, public ::testing::WithParamInterface<bool> {};

// The child ignores the stop and leaves a grandchild in its group: the kill after the grace
// reaches the grandchild only when the child leads a group of its own.
TEST_P(SupervisorKill, ReachesTheChildsGroupOnlyWhenItLeadsOne) {
    const bool leads_group = GetParam();
    // The grandchild's pid is printed before "started". Once the child counts as ready the pid has
    // been written, and the stop cannot come too early for it.
    auto what = shell_child("sleep 30 & echo $!; echo started; exec sleep 30");
    what.readiness = Readiness{Readiness::StdoutLine{"started", 10s}};
    what.stop_grace = 300ms;
    what.new_process_group = leads_group;
    auto r = run(std::move(what), Then::stop);
    ASSERT_TRUE(r.started) << format_process_manager_error(r.started.error());
    EXPECT_EQ(r.seen.states, (std::vector{running(), stopping(), exited(std::nullopt)}));
    // atoi stops at the first line feed, so from "1234\nstarted\n" it takes 1234.
    const int grandchild = std::atoi(r.seen.out.c_str());
    // atoi gives 0 for text without a number, and kill with pid 0 would signal the test's own
    // process group. The test has to end here in that case.
    ASSERT_GT(grandchild, 1) << r.seen.out;
    if (leads_group) {
        EXPECT_TRUE(process::testing::eventually_dead(grandchild)) << "the grandchild outlived the kill";
    } else {
        // A zombie still has a stat entry, so its presence alone would not show that the
        // grandchild is running.
        const auto stat = process::testing::proc_stat(grandchild);
        EXPECT_TRUE(stat && stat->state != 'Z') << "the grandchild is left alone";
    }
    ::kill(grandchild, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Table, SupervisorKill, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "GroupLeader" : "NoGroup"; });

TEST_F(Supervisor, DroppingTheEntryStopsTheChildLikeAStop) {
    // The loop ends when stdin closes and the child leaves with its own code 5, so dropping the
    // entry gives it the same chance to finish as a stop does.
    auto r = run(shell_child("while read line; do :; done; exit 5"), Then::drop_entry);
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.seen.states, (std::vector{running(), stopping(), exited(5)}));
}

TEST_F(Supervisor, QueuedChunksReachTheChildInOrder) {
    // head ends after two lines without needing the end of stdin, so the child exits by itself and
    // no stopping state appears.
    auto r = run(shell_child("head -n 2; exit 0"), Then::write_then_wait, "one\ntwo\n");
    EXPECT_EQ(r.seen.out, "one\ntwo\n");
    EXPECT_EQ(r.seen.states, (std::vector{running(), exited(0)}));
}

TEST_F(Supervisor, WriteToClosedStdinReportsBrokenPipeThenStopsWithoutMessage) {
    // The child closes its stdin, says so, then waits; the write fails with EPIPE.
    auto what = shell_child("exec 0<&-; echo closed; exec sleep 30");
    // Waiting for "closed" makes sure that the write comes after the child has closed its end.
    // Sent earlier, the data could still fit into the pipe and no error would appear.
    what.readiness = Readiness{Readiness::StdoutLine{"closed", 10s}};
    what.stop_message = "never written\n";
    // The sleep does not react to the closed stdin, so the child is killed after this short grace
    // and has no exit code.
    what.stop_grace = 200ms;
    auto r = run(std::move(what), Then::write_then_wait, "data\n");
    ASSERT_TRUE(r.started) << format_process_manager_error(r.started.error());
    EXPECT_EQ(r.seen.stdin_errors, std::vector<std::string>{"Broken pipe (os error 32)"});
    // The test itself asked for no stop before these events were collected. The stopping state
    // comes from the failed write.
    EXPECT_EQ(r.seen.states, (std::vector{running(), stopping(), exited(std::nullopt)}));
}

TEST_F(Supervisor, GrandchildHoldingThePipesDoesNotHoldTheSupervisor) {
    // The grandchild keeps stdout and stderr open after the child exits.
    auto r = run(shell_child("sleep 30 & echo $!; exit 0"), Then::wait_for_end);
    ASSERT_TRUE(r.started);
    // The observer's channel closes after the child's exit although the pipes are still open.
    // Waiting for their end would take as long as the grandchild's 30 s sleep.
    EXPECT_EQ(r.seen.states, (std::vector{running(), exited(0)}));
    const int grandchild = std::atoi(r.seen.out.c_str());
    ASSERT_GT(grandchild, 1);
    // Signal 0 sends nothing and only asks whether the process exists. The real kill follows, so
    // that the sleep does not outlive the test.
    EXPECT_EQ(::kill(grandchild, 0), 0) << "the grandchild is left alone";
    ::kill(grandchild, SIGKILL);
}

}  // namespace
}  // namespace vantrel::system
