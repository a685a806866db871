// Children on a pseudo-terminal of ours: they lead a session whose controlling terminal it is,
// see its size and its changes, and their output ends in a plain end (EIO) once they are gone.
#include "runtime/spawn/pseudo_terminal.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "runtime/spawn/process_test_support.h"
#include "runtime/spawn/spawn.h"

namespace vantrel::process {
namespace {

// Reads the terminal until its output ends, or until `until` has appeared.
std::string read_until(int master, std::string_view until = {}) {
    // Text gathers across reads and the search covers all of it, so a marker split between two
    // reads is still found. What arrived after the marker in the same read is returned too.
    std::string out;
    std::array<std::byte, 4096> buffer;
    for (;;) {
        auto n = read_terminal_output(master, buffer);
        EXPECT_TRUE(n) << (n ? "" : n.error().message);
        // Zero is the plain end of output. A failed read has already been recorded as a test
        // failure and leaves the loop as well, so an error cannot make it spin.
        if (!n || *n == 0) return out;
        out.append(reinterpret_cast<const char*>(buffer.data()), *n);
        if (!until.empty() && out.find(until) != std::string::npos) return out;
    }
}

ErrorOr<Child> on_terminal(const PseudoTerminal& terminal, std::string script) {
    SpawnSpec what = testing::shell(std::move(script));
    // The spec takes the bare descriptor while the caller's terminal keeps owning it, so the child
    // side has to stay open until spawn returns.
    what.terminal = terminal.child_side.get();
    return spawn(what);
}

TEST(PseudoTerminal, TheChildLeadsASessionOnItWithTheGivenSizeAndTheEndOfOutputIsPlain) {
    auto terminal = open_pseudo_terminal({.rows = 7, .cols = 33});
    ASSERT_TRUE(terminal) << terminal.error().message;
    auto child = on_terminal(*terminal,
                             "echo \"sid=$(ps -o sid= -p $$ | tr -d ' ') pgid=$(ps -o pgid= -p $$ | tr -d ' ') "
                             "pid=$$ tty=$(tty) size=$(stty size)\"");
    ASSERT_TRUE(child) << child.error().message;
    // Our own copy of the child side must be closed first: as long as one is open the terminal
    // still has a user, and the read below would never see the end.
    terminal->child_side.reset();
    const std::string out = read_until(terminal->master.get());  // ends once the child is gone
    const std::string pid = std::to_string(child->pid());
    // A session leader's session, group and process ids are the same number, so pid 412 would
    // print sid=412 pgid=412 pid=412.
    EXPECT_NE(out.find("sid=" + pid + " pgid=" + pid + " pid=" + pid + " tty=/dev/pts/"), std::string::npos) << out;
    // stty prints rows before columns, and the terminal turns the newline into a carriage return
    // and newline.
    EXPECT_NE(out.find("size=7 33\r\n"), std::string::npos) << out;
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

TEST(PseudoTerminal, AResizeReachesTheChildAsSigwinchWithTheNewSize) {
    auto terminal = open_pseudo_terminal({.rows = 24, .cols = 80});
    ASSERT_TRUE(terminal);
    // The single quotes delay stty until the signal arrives, so it reads the new size. The shell
    // runs a trap only between commands, hence the short sleeps.
    auto child = on_terminal(*terminal, "trap 'echo resized=$(stty size); exit 0' WINCH; echo ready; "
                                        "while :; do sleep 0.05; done");
    ASSERT_TRUE(child) << child.error().message;
    terminal->child_side.reset();
    // SIGWINCH is ignored by default, so a resize before the trap is set would go unnoticed. The
    // script prints ready only after setting it.
    read_until(terminal->master.get(), "ready\r\n");
    ASSERT_TRUE(resize_pseudo_terminal(terminal->master.get(), {.rows = 50, .cols = 132}));
    EXPECT_NE(read_until(terminal->master.get()).find("resized=50 132"), std::string::npos);
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

TEST(PseudoTerminal, InputReachesTheChildAndArgumentZeroCanBeGiven) {
    auto terminal = open_pseudo_terminal({});
    ASSERT_TRUE(terminal);
    SpawnSpec what = testing::shell("read line; echo \"got=$line zero=$0\"");
    what.arg0 = "-login-sh";
    what.terminal = terminal->child_side.get();
    auto child = spawn(what);
    ASSERT_TRUE(child) << child.error().message;
    terminal->child_side.reset();
    // The terminal's input side turns the carriage return into the newline that completes the line
    // for read, as the Enter key does.
    const std::string line = "hello there\r";
    ASSERT_TRUE(write_terminal_input(terminal->master.get(),
                                     {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}));
    EXPECT_NE(read_until(terminal->master.get()).find("got=hello there zero=-login-sh"), std::string::npos);
    EXPECT_TRUE(child->wait());
}

TEST(PseudoTerminal, AChildThatCannotStartIsReapedAndReportsWhy) {
    auto terminal = open_pseudo_terminal({});
    ASSERT_TRUE(terminal);
    SpawnSpec what;
    what.program = "/nonexistent/program";
    what.terminal = terminal->child_side.get();
    auto child = spawn(what);
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().message, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vantrel::process
