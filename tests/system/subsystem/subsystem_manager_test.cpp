/*
 * Runs small /bin/sh children under a real SubsystemManager and checks what it reports and what it
 * leaves behind. A test registers definitions, drives the start and stop coroutines to their end
 * on the fixture's runtime, then reads two things: the events kept by the EventLog and the
 * manager's own tables. Registration has to come first, because starting, stopping or sending a
 * line looks the id up. The children's scripts decide the outcome: some print the ready line and
 * stop when told, others exit early, stay silent or ignore the stop.
 */
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "system/subsystem/subsystem_manager.h"
#include "system/subsystem_events.h"
#include "system/supervision_test_support.h"
#include "support/temp_dir.h"

namespace vantrel::system {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::EventLog;
using Steps = std::vector<std::string>;

// A shell child that prints its lines and then its ready line, and exits on a stop
// message (or at the end of its stdin).
SubsystemDefinition cooperative(std::string before_ready = "") {
    // before_ready is pasted straight into the script, so it has to be complete shell text with
    // its own separator, as in "echo 'plain line'; ". "bye" is printed only once read returns, so
    // it shows that the child left through the stop and was not killed.
    SubsystemDefinition d;
    d.program = "/bin/sh";
    d.args = {"-c", before_ready + "echo '{\"event\":\"ready\"}'; read line; echo bye; exit 0"};
    d.readiness = Readiness{Readiness::JsonEvent{"ready", 5s}};
    d.stop_message = "{\"event\":\"stop\"}\n";
    d.stop_grace = 5s;
    return d;
}

// Keeps the JSON readiness of cooperative() but ends with status 3 without printing that event, so
// the start fails on the exit and not on the 5 s limit. The doubled backslash leaves \n for printf
// to turn into a line feed.
SubsystemDefinition exits_before_ready() {
    SubsystemDefinition d = cooperative();
    d.args = {"-c", "echo 'first words'; printf 'last words\\n'; exit 3"};
    return d;
}

class SubsystemManagerTest : public ::testing::Test {
protected:
    // Blocks the test thread until the coroutine has finished, so the checks after it see the
    // final state.
    template <class T>
    T run(asio::awaitable<T> scenario) {
        return runtime.block_on(std::move(scenario));
    }
    SubsystemManager& manager() { return *manager_; }

    // The order of these members matters. The log has to exist before the manager that is built
    // with it, and destruction runs backwards, so the runtime goes first while the manager and the
    // log are still there for its tasks.
    std::shared_ptr<EventLog> events = std::make_shared<EventLog>();
    std::unique_ptr<SubsystemManager> manager_ = std::make_unique<SubsystemManager>(events);
    testing::IgnoreSigpipe ignore_sigpipe;
    rt::Runtime runtime{2};
};

TEST_F(SubsystemManagerTest, RegisteringAnIdTwiceKeepsTheFirstDefinition) {
    ASSERT_TRUE(register_subsystem(manager(), "tov", cooperative()));
    // Differs from the first definition only in its program, so the program found under "tov"
    // tells which of the two was kept.
    SubsystemDefinition other = cooperative();
    other.program = "/bin/false";
    auto again = register_subsystem(manager(), "tov", other);
    ASSERT_FALSE(again);
    EXPECT_EQ(format_subsystem_error(again.error()), "subsystem 'tov' is already registered");
    EXPECT_EQ(debug_subsystem_error(again.error()), "DuplicateId(SubsystemId(\"tov\"))");
    EXPECT_EQ(manager().subsystems.at("tov").definition.program, "/bin/sh");
    EXPECT_EQ(manager().subsystems.at("tov").state, SubsystemState::Stopped);
}

TEST_F(SubsystemManagerTest, EveryDefinitionFieldReachesTheProcessSpec) {
    vantrel::testing::TempDir dir{"vantrel-subsystem"};
    // The script prints one line that shows the environment, folder and group together, and then
    // echoes the stop message it reads.
    SubsystemDefinition d = cooperative();
    // Its environment, working folder and process group, then the stop message it reads.
    d.args = {"-c",
              "echo \"$A $B $(pwd -P) $(($(cut -d' ' -f5 /proc/$$/stat) == $$))\"; "
              "echo '{\"event\":\"ready\"}'; read line; echo \"got $line\"; exit 0"};
    // "A" is given twice on purpose: the child prints "3 2", so the later value wins.
    d.env = {{"A", "1"}, {"B", "2"}, {"A", "3"}};
    d.working_dir = dir.path();
    // Field 5 of /proc/$$/stat is the process group. The shell compares it with its own pid and
    // prints 1 when they are equal, which holds only for a group leader.
    d.new_process_group = true;
    ASSERT_TRUE(register_subsystem(manager(), "tov", d));
    auto started = run(start_subsystem(&manager(), "tov"));
    ASSERT_TRUE(started) << format_subsystem_error(started.error());
    ASSERT_TRUE(run(stop_subsystem(&manager(), "tov")));
    // pwd -P prints the path with symbolic links resolved, so the expected folder has to be
    // resolved too, or the test would fail where the temp folder is reached through a link.
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    // The "got" line is printed only after the stop message arrives, so the output can be compared
    // only once the stop has been awaited. read removes the line feed of the message.
    EXPECT_EQ(events->output_of("tov"), (Steps{"3 2 " + folder + " 1", "ready", "got {\"event\":\"stop\"}"}));
}

TEST_F(SubsystemManagerTest, NothingRegisteredStartsAndStopsAtOnce) {
    // An empty table is a success with an empty list of ids, and the four system events are still
    // emitted.
    auto started = run(start_system_sequence(&manager()));
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->empty());
    EXPECT_TRUE(run(stop_system(&manager())));
    EXPECT_EQ(events->steps(), (Steps{"starting", "running", "stopping", "stopped"}));
    EXPECT_EQ(events->all().front()["subsystemCount"], 0);
}

// A line for a running subsystem reaches its standard input whole, before the stop message.
TEST_F(SubsystemManagerTest, ALineReachesTheRunningSubsystemsStdin) {
    SubsystemDefinition d = cooperative();
    // Two reads are needed: the first takes the sent line and the second takes the stop message.
    // With a single read the shell would exit right after the line, before the system is stopped.
    d.args = {"-c", "echo '{\"event\":\"ready\"}'; read line; echo \"got $line\"; read stop; echo bye; exit 0"};
    const std::string line = R"({"event":"login","url":"vantrel://auth/p?client_uuid=u"})";
    // Sending is tried at three stages: before registration, after it but before the start, and
    // while running. Only the last one succeeds. The line feed is added by the caller, and the
    // child's read needs it to return.
    EXPECT_FALSE(send_subsystem_line(manager(), "tov", line + "\n")) << "not registered";
    ASSERT_TRUE(register_subsystem(manager(), "tov", d));
    auto early = send_subsystem_line(manager(), "tov", line + "\n");
    ASSERT_FALSE(early);
    EXPECT_TRUE(std::holds_alternative<SubsystemError::InvalidState>(early.error().value)) << "not running yet";

    auto started = run(start_system_sequence(&manager()));
    ASSERT_TRUE(started) << format_subsystem_error(started.error());
    auto sent = send_subsystem_line(manager(), "tov", line + "\n");
    ASSERT_TRUE(sent) << format_subsystem_error(sent.error());
    ASSERT_TRUE(run(stop_system(&manager())));
    EXPECT_EQ(events->output_of("tov"), (Steps{"ready", "got " + line, "bye"}));
}

TEST_F(SubsystemManagerTest, StartsInIdOrderForwardsOutputAndStopsInReverse) {
    // "b" is registered before "a", so starting "a" first shows that the order comes from the ids
    // and not from the registration.
    ASSERT_TRUE(register_subsystem(manager(), "b", cooperative("echo 'plain line'; ")));
    ASSERT_TRUE(register_subsystem(manager(), "a", cooperative("echo '{\"event\":\"status\",\"message\":\"warming\"}'; ")));
    auto started = run(start_system_sequence(&manager()));
    ASSERT_TRUE(started) << format_subsystem_error(started.error());
    // The values are process ids in start order: "a" got 1 and "b" got 2.
    EXPECT_EQ(*started, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(manager().subsystems.at("a").state, SubsystemState::Running);
    EXPECT_EQ(manager().subsystems.at("b").process_id, 2u);

    ASSERT_TRUE(run(stop_system(&manager())));
    EXPECT_EQ(events->steps(), (Steps{"starting", "subsystemStarting:a", "subsystemRunning:a", "subsystemStarting:b",
                                      "subsystemRunning:b", "running", "stopping", "subsystemStopping:b",
                                      "subsystemStopped:b", "subsystemStopping:a", "subsystemStopped:a", "stopped"}));
    // Every line of a stopped process is told before its subsystemStopped.
    EXPECT_EQ(events->output_of("a"), (Steps{"warming", "ready", "bye"}));
    EXPECT_EQ(events->output_of("b"), (Steps{"plain line", "ready", "bye"}));
    EXPECT_EQ(manager().subsystems.at("a").state, SubsystemState::Stopped);
    // A stopped subsystem gives up its process id, and the manager keeps neither an output task
    // nor a process entry for it.
    EXPECT_FALSE(manager().subsystems.at("a").process_id);
    EXPECT_TRUE(manager().output_tasks.empty());
    EXPECT_TRUE(manager().process_manager.processes.empty());
}

TEST_F(SubsystemManagerTest, AFailedStartRollsBackWhatRunsAndTellsTheFailure) {
    // Three ids cover the three fates in a failed sequence: "a" runs and has to be rolled back,
    // "b" fails, and "c" is not reached.
    ASSERT_TRUE(register_subsystem(manager(), "a", cooperative()));
    ASSERT_TRUE(register_subsystem(manager(), "b", exits_before_ready()));
    ASSERT_TRUE(register_subsystem(manager(), "c", cooperative()));
    auto started = run(start_system_sequence(&manager()));
    ASSERT_FALSE(started);
    // The number is the process id. "a" took 1, so the failing "b" is process 2.
    const std::string text = "process manager error: " +
                             format_process_manager_error(ProcessManagerError::exited_before_ready(2));
    EXPECT_EQ(format_subsystem_error(started.error()), text);
    EXPECT_EQ(events->steps(),
              (Steps{"starting", "subsystemStarting:a", "subsystemRunning:a", "subsystemStarting:b",
                     "subsystemFailed:b", "stopping", "subsystemStopping:a", "subsystemStopped:a", "stopped",
                     "failed"}));
    // The closing "failed" event carries the same text as the returned error.
    EXPECT_EQ(events->all().back()["message"], text);
    EXPECT_EQ(manager().subsystems.at("b").state, SubsystemState::Failed);
    // "c" stays Stopped and has no step in the list above, since the sequence ends at the first
    // failure.
    EXPECT_EQ(manager().subsystems.at("c").state, SubsystemState::Stopped);

    // The process's lines all come before its subsystemFailed.
    const auto all = events->all();
    // Collecting stops at the first subsystemFailed, so a line of "b" told after it would be
    // absent here and fail the comparison.
    std::vector<std::string> before_failure;
    for (const auto& event : all) {
        if (event["kind"] == "subsystemFailed") break;
        if (event["kind"] == "subsystemOutput" && event["subsystemId"] == "b") before_failure.push_back(event["message"]);
    }
    EXPECT_EQ(before_failure, (Steps{"first words", "last words"}));
}

TEST_F(SubsystemManagerTest, ASubsystemThatIsAlreadyRunningFailsTheStartWithoutAnnouncement) {
    ASSERT_TRUE(register_subsystem(manager(), "tov", cooperative()));
    // Started on its own, outside the sequence. This adds no step to the log, which is why the
    // list below begins with "starting".
    ASSERT_TRUE(run(start_subsystem(&manager(), "tov")));
    auto started = run(start_system_sequence(&manager()));
    ASSERT_FALSE(started);
    EXPECT_EQ(format_subsystem_error(started.error()), "subsystem 'tov' cannot be operated in state Running");
    // There is no subsystemStarting:tov, as the state is checked before the announcement. The
    // rollback still stops tov, although this sequence did not start it.
    EXPECT_EQ(events->steps(), (Steps{"starting", "stopping", "subsystemStopping:tov", "subsystemStopped:tov",
                                      "stopped", "failed"}));
    EXPECT_EQ(manager().subsystems.at("tov").state, SubsystemState::Stopped);
}

TEST_F(SubsystemManagerTest, SingleOperationsRefuseUnknownIdsAndWrongStates) {
    ASSERT_TRUE(register_subsystem(manager(), "tov", cooperative()));
    auto unknown = run(start_subsystem(&manager(), "nope"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(format_subsystem_error(unknown.error()), "subsystem 'nope' is not registered");
    // The refused stop must leave the state as it was, which the last check confirms.
    auto not_running = run(stop_subsystem(&manager(), "tov"));
    ASSERT_FALSE(not_running);
    EXPECT_EQ(format_subsystem_error(not_running.error()), "subsystem 'tov' cannot be operated in state Stopped");
    EXPECT_EQ(manager().subsystems.at("tov").state, SubsystemState::Stopped);
}

TEST_F(SubsystemManagerTest, ANotReadyChildFailsItsStartWithinItsTimeout) {
    SubsystemDefinition silent = cooperative();
    // exec puts sleep in the place of the shell, so killing the child ends the sleep itself and
    // leaves no process behind.
    silent.args = {"-c", "echo waiting; exec sleep 30"};
    silent.readiness = Readiness{Readiness::JsonEvent{"ready", 200ms}};
    // The child does not react to the stop message, so the failed start may have to wait out this
    // grace. The 5 s of cooperative() would only slow the test.
    silent.stop_grace = 200ms;
    ASSERT_TRUE(register_subsystem(manager(), "tov", silent));
    auto started = run(start_system_sequence(&manager()));
    ASSERT_FALSE(started);
    EXPECT_EQ(format_subsystem_error(started.error()),
              "process manager error: " + format_process_manager_error(ProcessManagerError::not_ready_in_time(1)));
    // Output printed before the timeout is still forwarded, even though the start failed.
    EXPECT_EQ(events->output_of("tov"), (Steps{"waiting"}));
    EXPECT_TRUE(manager().process_manager.processes.empty());
}

TEST_F(SubsystemManagerTest, AChildThatIgnoresTheStopIsKilledAndStillCountsAsStopped) {
    SubsystemDefinition stubborn = cooperative();
    // The loop does not read stdin and TERM is ignored, so neither the message nor SIGTERM ends
    // this child. It takes the kill after the grace.
    stubborn.args = {"-c", "trap '' TERM; echo '{\"event\":\"ready\"}'; while :; do sleep 1; done"};
    stubborn.stop_grace = 200ms;
    ASSERT_TRUE(register_subsystem(manager(), "tov", stubborn));
    ASSERT_TRUE(run(start_system_sequence(&manager())));
    // A stop that ends in a kill is still reported as a success, and the state becomes Stopped,
    // not Failed.
    EXPECT_TRUE(run(stop_system(&manager())));
    EXPECT_EQ(manager().subsystems.at("tov").state, SubsystemState::Stopped);
}

}  // namespace
}  // namespace vantrel::system
