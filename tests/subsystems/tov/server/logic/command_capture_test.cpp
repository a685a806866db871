// The capture of a wait-mode command: output and status as the command left them, and a
// stop that ends the capture although a process outside the command's group holds its pipes.
#include "subsystems/tov/server/logic/command_capture.h"

#include <sys/eventfd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace std::chrono_literals;

// Runs shell scripts through capture_command and checks the output and status that come back, once
// undisturbed and once cut short through an eventfd. start_command gives a script two piped
// streams and a process group of its own; each test then hands the child and the eventfd's
// descriptor to the capture. An eventfd whose counter stays at zero does not become readable, so
// the first capture ends by the command alone. The second runs on another thread, so that the test
// can write the stop while the capture is still waiting.
ErrorOr<process::Child> start_command(std::string script) {
    auto what = process::testing::shell(std::move(script));
    what.out = process::Stdio::pipe;
    what.err = process::Stdio::pipe;
    what.new_process_group = true;
    return process::spawn(what);
}

TEST(CommandCapture, KeepsBothStreamsAndTheStatusWhileNoStopComes) {
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
    auto command = start_command("printf out; printf err >&2; exit 3");
    ASSERT_TRUE(command) << command.error().message;
    auto captured = capture_command(*command, stop.get());
    ASSERT_TRUE(captured) << captured.error().message;
    EXPECT_EQ(captured->out, "out");
    EXPECT_EQ(captured->err, "err");
    EXPECT_EQ(captured->status.code, 3);
}

TEST(CommandCapture, AStopEndsItWhileAnEscapedProcessHoldsThePipes) {
    const vantrel::testing::TempDir dir("tov-capture");
    const auto pid_file = dir / "escaped";
    UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
    // setsid moves the sleeper into a session and group of its own, yet it inherits both pipes and
    // keeps them open after the shell has exited. Inside the inner shell $0 is the pid file's
    // path. The pid goes to a temporary name first and is then moved, so the wait below cannot see
    // a half-written file, and exec lets sleep keep that pid.
    auto command = start_command("setsid sh -c 'echo $$ > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"; exec sleep 60' " +
                                 pid_file.string() + " & exit 0");
    ASSERT_TRUE(command) << command.error().message;
    auto capture = std::async(std::launch::async, [&] { return capture_command(*command, stop.get()); });

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!std::filesystem::exists(pid_file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(std::filesystem::exists(pid_file)) << "the escaped process did not start";
    const int escaped = std::stoi(test_support::read_file(pid_file));
    // Declared after the future, so destroyed before it. When an assertion leaves the test early,
    // the kill closes the pipes before the future's destructor blocks on the capture thread.
    struct KillEscaped {
        int pid;
        ~KillEscaped() { ::kill(pid, SIGKILL); }  // it lets the capture end in any case
    } kill_escaped{escaped};

    ASSERT_EQ(::eventfd_write(stop.get(), 1), 0);
    ASSERT_EQ(capture.wait_for(20s), std::future_status::ready) << "the capture still waits for the pipes";
    auto captured = capture.get();
    ASSERT_TRUE(captured) << captured.error().message;
    // The status is the shell's own exit 0, not that of the sleeper, which is still running.
    EXPECT_EQ(captured->status.code, 0);
}

}  // namespace
}  // namespace vantrel::tov
