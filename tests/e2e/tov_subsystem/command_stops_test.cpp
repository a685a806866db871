// A stop of the real tov-subsystem while a client page waits for a long command: the command
// is ended, and the program exits long before the command would have.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/text/percent_encoding.h"
#include "runtime/spawn/process_test_support.h"
#include "support/file_contents.h"
#include "support/net_clients.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

struct StopCase {
    std::string name;
    // Runs 25 s unless ended; "$PIDS" is a folder for the pid files it writes.
    std::string script;
    bool leaves_an_escaped_process = false;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// True once `path` exists, within a bounded time.
bool eventually_exists(const fs::path& path, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class CommandStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(CommandStop, EndsTheCommandAndExitsLongBeforeItWouldEnd) {
    const TempDir pids("tov-command-stop");
    TovProcess tov({.env = {{"PIDS", pids.path().string()}}});
    ASSERT_TRUE(tov.wait_ready());

    const std::string target = "/api/pco?cmd=" + text::percent_encode_component(GetParam().script) + "&wait=true";
    std::thread request([target] { (void)http_request("GET", target); });
    struct JoinRequest {
        std::thread& thread;
        ~JoinRequest() { thread.join(); }
    } join{request};

    // The command writes its pid once it runs (and traps, where it does).
    const fs::path pid_file = pids / "command";
    ASSERT_TRUE(eventually_exists(pid_file)) << "the command did not start\n" << tov.log();
    const int command = std::stoi(test_support::read_file(pid_file));
    const int escaped =
        GetParam().leaves_an_escaped_process ? std::stoi(test_support::read_file(pids / "escaped")) : 0;
    struct KillEscaped {
        int pid;
        ~KillEscaped() {
            if (pid > 0) ::kill(pid, SIGKILL);
        }
    } kill_escaped{escaped};

    tov.stop();
    ASSERT_TRUE(tov.line_containing("\"stopped\"", 20s)) << tov.log();
    const auto at_stopped = process::testing::proc_stat(command);
    EXPECT_TRUE(!at_stopped || at_stopped->state == 'Z')
        << "\"stopped\" came while the command still ran (state " << (at_stopped ? at_stopped->state : '-') << ")\n"
        << tov.log();
    auto status = tov.wait_exit(20s);
    ASSERT_TRUE(status) << "tov-subsystem still runs while its command would\n" << tov.log();
    EXPECT_EQ(status->code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandStop,
    ::testing::Values(
        StopCase{"EndsOnSigterm", "echo $$ > \"$PIDS/c\"; mv \"$PIDS/c\" \"$PIDS/command\"; exec sleep 25"},
        StopCase{"IgnoresSigterm",
                 "trap '' TERM; echo $$ > \"$PIDS/c\"; mv \"$PIDS/c\" \"$PIDS/command\"; exec sleep 25"},
        // A process that left the command's group keeps its output open.
        StopCase{"OutputHeldOutsideItsGroup",
                 "setsid sh -c 'echo $$ > \"$PIDS/e\"; mv \"$PIDS/e\" \"$PIDS/escaped\"; exec sleep 25' & "
                 "while [ ! -e \"$PIDS/escaped\" ]; do sleep 0.01; done; "
                 "echo $$ > \"$PIDS/c\"; mv \"$PIDS/c\" \"$PIDS/command\"; exec sleep 25",
                 true}),
    [](const auto& info) { return info.param.name; });

bool is_gone(int pid) {
    const auto stat = process::testing::proc_stat(pid);
    return !stat || stat->state == 'Z';
}

// After SIGKILL of tov-subsystem nothing it started is left within 2 s: not a waited command
// that ignores SIGTERM and SIGHUP, nor the child it left in its group. A background command,
// started detached on purpose, stays (the README says so).
TEST(CommandKill, NothingButBackgroundCommandsOutlivesAKillOfTheSubsystem) {
    const TempDir pids("tov-command-kill");
    TovProcess tov({.env = {{"PIDS", pids.path().string()}}});
    ASSERT_TRUE(tov.wait_ready());

    const std::string background = "trap '' TERM HUP; echo $$ > \"$PIDS/b\"; mv \"$PIDS/b\" \"$PIDS/background\"; "
                                   "exec sleep 25";
    (void)http_request("GET", "/api/pco?cmd=" + text::percent_encode_component(background) + "&wait=false");
    const std::string waited =
        "trap '' TERM HUP; sh -c 'trap \"\" TERM HUP; echo $$ > \"$PIDS/g\"; mv \"$PIDS/g\" \"$PIDS/grandchild\"; "
        "while :; do sleep 1; done' & "
        "while [ ! -e \"$PIDS/grandchild\" ]; do sleep 0.01; done; "
        "echo $$ > \"$PIDS/c\"; mv \"$PIDS/c\" \"$PIDS/command\"; while :; do sleep 1; done";
    std::thread request([target = "/api/pco?cmd=" + text::percent_encode_component(waited) + "&wait=true"] {
        (void)http_request("GET", target);
    });
    struct JoinRequest {
        std::thread& thread;
        ~JoinRequest() { thread.join(); }
    } join{request};
    ASSERT_TRUE(eventually_exists(pids / "command")) << tov.log();
    ASSERT_TRUE(eventually_exists(pids / "background")) << tov.log();
    const int command = std::stoi(test_support::read_file(pids / "command"));
    const int grandchild = std::stoi(test_support::read_file(pids / "grandchild"));
    const int kept = std::stoi(test_support::read_file(pids / "background"));
    struct KillBackground {
        int pid;
        ~KillBackground() { ::kill(pid, SIGKILL); }
    } kill_background{kept};

    ASSERT_EQ(::kill(tov.pid(), SIGKILL), 0);
    ASSERT_TRUE(tov.wait_exit(20s));
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!(is_gone(command) && is_gone(grandchild)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(is_gone(command)) << "the waited command outlived the subsystem";
    EXPECT_TRUE(is_gone(grandchild)) << "the command's child outlived the subsystem";
    EXPECT_FALSE(is_gone(kept)) << "a background command is started detached on purpose";
}

}  // namespace
}  // namespace vantrel::testing
