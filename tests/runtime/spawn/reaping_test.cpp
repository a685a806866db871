// Every child gets reaped: waited for, dropped, detached, or leaving grandchildren
// behind; and signals never outlive the reap.
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::process {
namespace {

using testing::eventually_dead;
using testing::eventually_not_our_child;
using testing::proc_stat;
using testing::read_line;
using testing::shell;

// The grandchild keeps the child's stdout open: reaping must not hang on that pipe.
TEST(Reaping, ChildThatLeavesARunningGrandchildIsReaped) {
    // Only stdin is redirected, so the sleep inherits the stdout pipe and holds it open long after
    // the shell has exited.
    SpawnSpec what = shell("sleep 30 </dev/null & echo $!");
    what.out = Stdio::pipe;
    auto child = spawn(what);
    ASSERT_TRUE(child) << child.error().message;
    UniqueFd out = child->take_stdout();
    // The shell prints the pid of its background job, so a complete line proves that the
    // grandchild was started.
    const int grandchild = std::stoi(read_line(out.get()));
    const int pid = child->pid();

    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
    // The wait has to have collected the zombie, not just noticed the exit, so the pid must no
    // longer belong to a child of ours.
    EXPECT_TRUE(eventually_not_our_child(pid));
    // Once its parent is gone the kernel hands the sleep to another process, and that must not be
    // the test. If it cannot be found, a default entry stands in for the comparison.
    EXPECT_NE(proc_stat(grandchild).value_or(testing::ProcStat{}).ppid, ::getpid());

    ::kill(grandchild, SIGKILL);  // not ours, and alive: we just read its pid from its parent
}

TEST(Reaping, DroppedChildIsReapedWhenItExits) {
    struct Case {
        const char* name;
        bool exited_before_drop;
    };
    for (const Case c : {Case{"still running when dropped", false}, Case{"already exited when dropped", true}}) {
        SCOPED_TRACE(c.name);
        // cat exits once its stdin closes, which happens only when the Child goes away
        // (or at once, when stdin is /dev/null).
        auto child = spawn(SpawnSpec{.program = "/bin/cat", .in = c.exited_before_drop ? Stdio::null : Stdio::pipe});
        ASSERT_TRUE(child);
        const int pid = child->pid();
        if (c.exited_before_drop) {
            ASSERT_TRUE(eventually_dead(pid)) << "still running";
        }
        // The child must still be listed under us here, running or as a zombie. Otherwise the
        // check after the drop would pass without the drop having reaped anything.
        ASSERT_EQ(proc_stat(pid).value_or(testing::ProcStat{}).ppid, ::getpid());
        { auto dropped = std::move(*child); }
        EXPECT_TRUE(eventually_not_our_child(pid)) << "left a zombie";
    }
}

TEST(Reaping, DetachedChildIsReaped) {
    for (const Stdio in : {Stdio::null, Stdio::pipe}) {
        SCOPED_TRACE(in == Stdio::pipe ? "piped stdin, closed at once" : "null stdin");
        // A detached start returns only the pid, so there is no object left to wait on or to hold
        // the pipe. With a piped stdin, cat can end only if spawn_detached closes our end itself.
        auto pid = spawn_detached(SpawnSpec{.program = "/bin/cat", .in = in});
        ASSERT_TRUE(pid) << pid.error().message;
        EXPECT_GT(*pid, 0);
        EXPECT_TRUE(eventually_not_our_child(*pid)) << "left a zombie";
    }
    // Detaching gives up the exit status but not the start error, which still comes back to the
    // caller.
    auto missing = spawn_detached(SpawnSpec{.program = "/nonexistent/vantrel-detached"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
}

TEST(Reaping, SignalsAfterTheReapDoNothing) {
    // The child leads its own group so that kill_group gets past its leadership check and the reap
    // alone decides what happens.
    SpawnSpec what{.program = "/bin/true", .new_process_group = true};
    auto child = spawn(what);
    ASSERT_TRUE(child);
    auto first = child->wait();
    ASSERT_TRUE(first);
    // After the reap the kernel may give the same pid to an unrelated process, so both calls must
    // succeed without sending anything.
    EXPECT_TRUE(child->kill(SIGKILL));
    EXPECT_TRUE(child->kill_group(SIGKILL));
    auto again = child->try_wait();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, std::optional<ExitStatus>(*first)) << "the first status stays";
    auto waited = child->wait();
    ASSERT_TRUE(waited);
    EXPECT_EQ(*waited, *first);
}

TEST(Reaping, TryWaitIsEmptyWhileTheChildRuns) {
    auto child = spawn(SpawnSpec{.program = "/bin/cat", .in = Stdio::pipe});
    ASSERT_TRUE(child);
    auto running = child->try_wait();
    // Two layers answer here: the outer result says the query worked, the inner optional is empty
    // because there is no exit status yet.
    ASSERT_TRUE(running);
    EXPECT_FALSE(running->has_value());
    // Closing the only write end gives cat its end of input, so the wait below can return.
    child->take_stdin().reset();
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->success());
}

TEST(Reaping, KillGroupReachesTheWholeGroup) {
    // The sleep gives up the pipe and the final wait keeps the shell alive, so both processes are
    // running when the group is signalled.
    SpawnSpec what = shell("sleep 30 </dev/null >/dev/null & echo $!; wait");
    what.out = Stdio::pipe;
    what.new_process_group = true;
    auto child = spawn(what);
    ASSERT_TRUE(child);
    const int grandchild = std::stoi(read_line(child->take_stdout().get()));

    ASSERT_TRUE(child->kill_group(SIGKILL));
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
    // The sleep is not our child, so it cannot be waited for and its death has to be observed from
    // outside.
    EXPECT_TRUE(eventually_dead(grandchild)) << "the grandchild shares the group";
}

TEST(Reaping, KillGroupReachesTheGroupOfAChildWithAParentDeathSignal) {
    SpawnSpec what = shell("sleep 30 </dev/null >/dev/null & echo $!; wait");
    what.out = Stdio::pipe;
    what.new_process_group = true;
    // This option makes spawn start the child by another route, and the process group has to be
    // set up there just the same.
    what.parent_death_signal = SIGKILL;
    auto child = spawn(what);
    ASSERT_TRUE(child) << child.error().message;
    const int grandchild = std::stoi(read_line(child->take_stdout().get()));

    ASSERT_TRUE(child->kill_group(SIGKILL));
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
    EXPECT_TRUE(eventually_dead(grandchild));
}

TEST(Reaping, ParentDeathSignalArrivesWhenTheStartingThreadEnds) {
    std::optional<ErrorOr<Child>> started;
    // Linux ties the parent-death signal to the thread that created the child, not to the whole
    // process. Ending this thread is therefore enough to fire it while the test runs on.
    std::thread starter([&] { started = spawn(SpawnSpec{.program = "/bin/sleep", .args = {"30"},
                                                        .parent_death_signal = SIGKILL}); });
    starter.join();
    ASSERT_TRUE(started && *started) << (*started).error().message;
    auto status = (*started)->wait();
    ASSERT_TRUE(status);
    // Left alone, sleep would exit normally after 30 seconds, so a SIGKILL status can only come
    // from the death signal.
    EXPECT_EQ(status->signal, SIGKILL);
}

TEST(Reaping, KillGroupNeedsAChildThatLeadsAGroup) {
    auto child = spawn(SpawnSpec{.program = "/bin/cat", .in = Stdio::pipe});
    ASSERT_TRUE(child);
    // Without new_process_group the child stays in the test's own group, and a signal to that
    // group would hit the test itself. The call has to refuse instead.
    auto sent = child->kill_group(SIGKILL);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message, "the child does not lead its own process group");
    // The refusal must have left cat running, so its stdin is closed to let it finish.
    child->take_stdin().reset();
    EXPECT_TRUE(child->wait());
}

}  // namespace
}  // namespace vantrel::process
