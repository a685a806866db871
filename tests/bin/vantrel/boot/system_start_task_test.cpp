/*
 * Runs the system start and stop tasks against real shell children and checks three traces: the
 * coordinator's flags, the calls made to a recording host, and the ordered steps in the event log.
 * A start that succeeds sets system_running and asks the host to reveal the main window; one that
 * fails sets startup_failed and asks for nothing. The last test overlaps a stop with an unfinished
 * start.
 */
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bin/vantrel/boot/system_start_task.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "support/temp_dir.h"
#include "system/subsystem_events.h"
#include "system/supervision_test_support.h"

namespace vantrel::boot {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using system::Readiness;
using system::SubsystemDefinition;
using Steps = std::vector<std::string>;

// The script must print the ready event itself; one that exits first makes the start fail, as
// "exit 3" does below.
SubsystemDefinition child(std::string script) {
    SubsystemDefinition d;
    d.program = "/bin/sh";
    d.args = {"-c", std::move(script)};
    d.readiness = Readiness{Readiness::JsonEvent{"ready", 5s}};
    d.stop_message = "{\"event\":\"stop\"}\n";
    d.stop_grace = 5s;
    return d;
}

// `read` holds the child until the stop message's line arrives, then it exits with 0. Other
// scripts can be put in front of it.
const std::string ready_then_wait = "echo '{\"event\":\"ready\"}'; read line; exit 0";

class RecordingHost : public SystemStartHost {
public:
    asio::awaitable<ErrorOr<void>> reveal_main_window() override {
        // Counted before the failure check, so a refused reveal counts too. The counter is atomic
        // because the start task runs on the runtime's threads.
        ++reveals;
        if (fail_reveal) co_return std::unexpected(Error("main window is not available"));
        co_return ErrorOr<void>{};
    }
    void request_exit(int code) override { exit_codes.push_back(code); }

    bool fail_reveal = false;
    std::atomic<int> reveals{0};
    std::vector<int> exit_codes;
};

class SystemStartTest : public ::testing::Test {
protected:
    // Replaces the coordinator, so a reference from an earlier call no longer holds. EXPECT is
    // used because ASSERT cannot return from a function with a result.
    BootCoordinator& with(std::vector<std::pair<std::string, SubsystemDefinition>> subsystems) {
        auto manager = std::make_unique<system::SubsystemManager>(events);
        for (auto& [id, definition] : subsystems) EXPECT_TRUE(register_subsystem(*manager, id, definition));
        coordinator = std::make_unique<BootCoordinator>(std::move(manager));
        return *coordinator;
    }

    std::shared_ptr<system::testing::EventLog> events = std::make_shared<system::testing::EventLog>();
    std::unique_ptr<BootCoordinator> coordinator;
    RecordingHost host;
    system::testing::IgnoreSigpipe ignore_sigpipe;
    // Declared last and so destroyed first, before the host and coordinator that its tasks point
    // to.
    rt::Runtime runtime{2};
};

TEST_F(SystemStartTest, ASuccessfulStartMarksTheSystemRunningAndReveals) {
    auto& boot = with({{"tov", child(ready_then_wait)}});
    // block_on returns when the whole start task has ended, reveal included, so the checks need no
    // waiting.
    runtime.block_on(run_system_start(&boot, &host));
    EXPECT_TRUE(boot.system_running);
    EXPECT_FALSE(boot.startup_failed);
    EXPECT_EQ(host.reveals, 1);
    EXPECT_TRUE(host.exit_codes.empty());

    EXPECT_TRUE(runtime.block_on(run_system_stop(&boot)));
    EXPECT_EQ(events->steps(), (Steps{"starting", "subsystemStarting:tov", "subsystemRunning:tov", "running",
                                      "stopping", "subsystemStopping:tov", "subsystemStopped:tov", "stopped"}));
}

TEST_F(SystemStartTest, AFailedStartIsRecordedAndRevealsNothing) {
    auto& boot = with({{"tov", child("exit 3")}});
    runtime.block_on(run_system_start(&boot, &host));
    EXPECT_FALSE(boot.system_running);
    EXPECT_TRUE(boot.startup_failed);
    EXPECT_EQ(host.reveals, 0);
    EXPECT_EQ(events->steps().back(), "failed");
}

TEST_F(SystemStartTest, AFailedRevealAsksTheApplicationToExitWithOne) {
    auto& boot = with({{"tov", child(ready_then_wait)}});
    // The subsystem itself starts well; only the reveal fails, so the child is still running and
    // has to be stopped at the end.
    host.fail_reveal = true;
    runtime.block_on(run_system_start(&boot, &host));
    EXPECT_EQ(host.exit_codes, (std::vector<int>{1}));
    (void)runtime.block_on(run_system_stop(&boot));
}

// An exit requested while a subsystem is still getting ready: the stop waits for the
// start to end, and the start then neither reveals nor records anything.
TEST_F(SystemStartTest, AnExitDuringTheStartWaitsForItAndSuppressesTheReveal) {
    const vantrel::testing::TempDir folder("boot");
    const std::filesystem::path gate = folder / "gate";
    // Opening a FIFO blocks until the other side opens it too, which holds the child before its
    // ready event for as long as the test wants.
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    auto& boot = with({{"tov", child("read go < '" + gate.string() + "'; " + ready_then_wait)}});

    auto start = rt::spawn(runtime.executor(), run_system_start(&boot, &host));
    // Makes sure that the start is under way before the shutdown flag is set and the stop is
    // spawned.
    ASSERT_TRUE(events->wait_for_kind("subsystemStarting"));
    boot.shutdown_started = true;
    auto stop = rt::spawn(runtime.executor(), run_system_stop(&boot));
    // Opening for writing waits for the child's `read`, then the line lets it go on to report
    // ready.
    std::ofstream(gate) << "go\n";

    auto stopped = runtime.block_on(stop.join());
    ASSERT_TRUE(stopped);
    // The outer result says that the task ended, the inner one that the stop succeeded.
    EXPECT_TRUE(*stopped);
    EXPECT_TRUE(runtime.block_on(start.join()));
    EXPECT_EQ(host.reveals, 0);
    EXPECT_FALSE(boot.startup_failed);
    // "running" comes before "stopping" although the stop was requested first, so the stop did
    // wait for the start.
    EXPECT_EQ(events->steps(), (Steps{"starting", "subsystemStarting:tov", "subsystemRunning:tov", "running",
                                      "stopping", "subsystemStopping:tov", "subsystemStopped:tov", "stopped"}));
}

}  // namespace
}  // namespace vantrel::boot
