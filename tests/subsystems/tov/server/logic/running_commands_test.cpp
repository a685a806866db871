// Ending the running commands at a stop: SIGTERM to each command's group first, SIGKILL to
// those still there after the bound, and the stop completes only once they have ended.
#include "subsystems/tov/server/logic/running_commands.h"

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "runtime/runtime.h"
#include "runtime/task.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Starts `script` in a group of its own; returns once it has printed "ready".
std::shared_ptr<process::Child> start_command(std::string script) {
    // "ready" is echoed after `script` has run, so a trap set there is in force before a test
    // sends a signal. `exec` replaces the shell with sleep in the same process, and an ignored
    // signal stays ignored across it: after "trap '' TERM" the sleep outlives SIGTERM and needs
    // SIGKILL, after "true" SIGTERM ends it.
    auto what = process::testing::shell(std::move(script) + "; echo ready; exec sleep 30");
    what.out = process::Stdio::pipe;
    // A signal sent to the command's group must not reach the test process, which would share the
    // group otherwise.
    what.new_process_group = true;
    auto child = process::spawn(what);
    if (!child) {
        ADD_FAILURE() << child.error().message;
        return nullptr;
    }
    // The pipe is held only for the ready line and closes on return; sleep prints nothing, so it
    // never notices the closed reader.
    UniqueFd out = child->take_stdout();
    EXPECT_EQ(process::testing::read_line(out.get()), "ready");
    return std::make_shared<process::Child>(std::move(*child));
}

// Stands in for the capture: reaps the command, then lets its registration go.
asio::awaitable<process::ExitStatus> reap_then_release(std::shared_ptr<process::Child> command,
                                                        RunningCommands::Registration registration) {
    auto executor = co_await asio::this_coro::executor;
    // as_tuple turns a failed wait into an error code instead of an exception, so the registration
    // below is still released and the failure is reported by the expectation.
    auto [ec, status] = co_await command->async_wait(executor, asio::as_tuple(asio::use_awaitable));
    EXPECT_FALSE(ec) << ec.message();
    {
        // A coroutine's parameters live as long as its frame, so the registration moves into a
        // local that dies at this brace: after the reap, before the status is handed back.
        auto released = std::move(registration);
    }
    co_return status;
}

// Two looks at one exit. The first is taken right after the stop and stays empty if the command
// was still running then; the second is what the reaper got.
struct Stopped {
    std::optional<process::ExitStatus> reaped_when_stop_returned;
    process::ExitStatus status;
};

asio::awaitable<Stopped> stop_with(RunningCommands* commands, std::shared_ptr<process::Child> command) {
    auto executor = co_await asio::this_coro::executor;
    auto registration = commands->reserve();
    registration.attach(command);
    // The reaper has to run beside the stop, because the stop waits for a command to end and
    // nobody else here collects its exit.
    auto reaper = rt::spawn(executor, reap_then_release(command, std::move(registration)));
    // The script sleeps 30 s, longer than either duration given here, so an exit seen afterwards
    // comes from a signal and not from the script running out.
    co_await commands->stop_all(200ms, 20s);
    Stopped stopped;
    // Asked before the join below: once the reaper has finished, the command is reaped in any case
    // and the check would prove nothing.
    auto reaped = command->try_wait();
    if (reaped) stopped.reaped_when_stop_returned = *reaped;
    auto joined = co_await reaper.join();
    if (joined) stopped.status = *joined;
    co_return stopped;
}

// The stop comes after the command was listed but while it is still being started: its process
// already runs, unnamed yet.
asio::awaitable<Stopped> stop_while_starting(RunningCommands* commands) {
    auto executor = co_await asio::this_coro::executor;
    auto registration = commands->reserve();
    auto stop = rt::spawn(executor, commands->stop_all(200ms, 20s));
    // Goes through the executor once, giving the spawned stop a turn while the registration has no
    // process attached.
    co_await asio::post(executor, asio::use_awaitable);
    auto command = start_command("trap '' TERM");
    Stopped stopped;
    if (!command) co_return stopped;
    // From here the stop already in progress has a process to end; the script ignores SIGTERM, so
    // SIGKILL is the expected end.
    registration.attach(command);
    auto reaper = rt::spawn(executor, reap_then_release(command, std::move(registration)));
    (void)co_await stop.join();
    auto reaped = command->try_wait();
    if (reaped) stopped.reaped_when_stop_returned = *reaped;
    auto joined = co_await reaper.join();
    if (joined) stopped.status = *joined;
    co_return stopped;
}

struct StopCase {
    std::string name;
    std::string script;
    int ended_by;
};

// Lets a failing case be reported by its name instead of a dump of its bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class RunningCommandsStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(RunningCommandsStop, EndsTheCommandBeforeTheStopCompletes) {
    rt::Runtime runtime(2, 1);
    RunningCommands commands;
    auto command = start_command(GetParam().script);
    ASSERT_TRUE(command);
    auto stopped = runtime.block_on(stop_with(&commands, command));
    ASSERT_TRUE(stopped.reaped_when_stop_returned) << "the stop completed while the command ran";
    EXPECT_EQ(stopped.status.signal, GetParam().ended_by) << stopped.status.describe();
}

INSTANTIATE_TEST_SUITE_P(Table, RunningCommandsStop,
                         ::testing::Values(StopCase{"Sigterm", "true", SIGTERM},
                                           StopCase{"SigkillWhenTermIsIgnored", "trap '' TERM", SIGKILL}),
                         [](const auto& info) { return info.param.name; });

// The first stop finds nothing listed and completes, yet it has to stay in force: attaching a
// command later must kill it. The script ignores SIGTERM, so only SIGKILL gives the expected
// signal.
TEST(RunningCommandsStop, ACommandListedAfterTheStopIsKilledAtOnce) {
    rt::Runtime runtime(2, 1);
    RunningCommands commands;
    runtime.block_on(commands.stop_all(200ms, 20s));
    auto command = start_command("trap '' TERM");
    ASSERT_TRUE(command);
    auto registration = commands.reserve();
    registration.attach(command);
    // Blocks until the child exits. Had attaching not killed it, this would return after the 30 s
    // sleep with no signal in the status.
    auto status = command->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
}

TEST(RunningCommandsStop, AStopWaitsForACommandThatIsStillStarting) {
    rt::Runtime runtime(2, 1);
    RunningCommands commands;
    auto stopped = runtime.block_on(stop_while_starting(&commands));
    ASSERT_TRUE(stopped.reaped_when_stop_returned) << "the stop completed while the command ran";
    EXPECT_EQ(stopped.status.signal, SIGKILL) << stopped.status.describe();
}

}  // namespace
}  // namespace vantrel::tov
