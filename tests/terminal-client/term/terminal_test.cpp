/*
 * Checks what a Terminal writes and how it changes the tty's settings, from opening through
 * entering and drawing to restoring. Settings are compared with a copy taken before the terminal
 * was opened. Reading the output pipe also empties it, so each comparison sees only the bytes
 * written since the last read, and some tests read just to discard earlier output. The last two
 * tests use pipes on both sides to cover the case without a tty.
 */
#include "term/terminal.h"

#include <string>

#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "term/escape_sequences.h"
#include "terminal-client/term/pty.h"

namespace tuiostrel::term {
namespace {

using testing::Pipe;
using testing::Pty;
using vantrel::test_support::ScopedEnv;

std::string concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts) out += p;
    return out;
}

// The terminal's settings live on a pty; what it writes goes to a pipe, so the bytes are exact.
class TerminalTest : public ::testing::Test {
protected:
    // Uses EXPECT and returns null on failure, because GoogleTest's ASSERT macros work only in
    // functions that return void. The streamed message is evaluated only if the check fails, so
    // error() is not called on a success.
    std::unique_ptr<Terminal> open_terminal() {
        auto terminal = Terminal::open(pty_.slave.get(), output_.write.get());
        EXPECT_TRUE(terminal.has_value()) << terminal.error().chain();
        return terminal ? std::move(*terminal) : nullptr;
    }

    // The order of these members matters: original_ is read from pty_, so it must come after it. A
    // terminal created in a test body is destroyed before them, while both descriptors are still
    // open.
    Pty pty_ = Pty::open(80, 24);
    Pipe output_ = Pipe::open();
    termios original_ = pty_.settings();
};

TEST_F(TerminalTest, OpeningTakesTheSizeAndLeavesTheTerminalAlone) {
    auto terminal = open_terminal();
    EXPECT_EQ(terminal->size(), (TerminalSize{80, 24}));
    EXPECT_EQ(output_.read_all(), "");
    EXPECT_TRUE(testing::same_settings(pty_.settings(), original_));
}

TEST_F(TerminalTest, EnterSwitchesEveryModeAndRestorePutsEverythingBackOnce) {
    auto terminal = open_terminal();
    ASSERT_TRUE(terminal->enter().has_value());
    EXPECT_EQ(output_.read_all(), concat({seq::kEnterAlternateScreen, "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1015h\x1b[?1006h",
                                          "\x1b[?2004h", "\x1b[?1004h", "\x1b[?25l"}));
    termios raw = pty_.settings();
    // With these flags off, input arrives without waiting for Enter, is not echoed, and Ctrl-C
    // comes as a byte instead of raising a signal.
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

    terminal->restore();
    // The mouse modes are switched off in the reverse of the order in which they were switched on.
    EXPECT_EQ(output_.read_all(), concat({"\x1b[0m", "\x1b[?1049l", "\x1b[?1006l\x1b[?1015l\x1b[?1003l\x1b[?1002l\x1b[?1000l",
                                          "\x1b[?2004l", "\x1b[?1004l", "\x1b[?25h"}));
    EXPECT_TRUE(testing::same_settings(pty_.settings(), original_));

    // Neither the second call nor the destructor may find anything left to undo.
    terminal->restore();
    terminal.reset();
    EXPECT_EQ(output_.read_all(), "");
}

TEST_F(TerminalTest, RestoreUndoesOnlyWhatWasSwitchedOn) {
    auto terminal = open_terminal();
    // Only the first flag is set, the alternate screen. Mouse capture is switched on and off again
    // by hand, so restore must not mention it.
    ASSERT_TRUE(terminal->enter(TerminalModes{true, false, false, false, false}).has_value());
    ASSERT_TRUE(terminal->enable_mouse_capture().has_value());
    ASSERT_TRUE(terminal->disable_mouse_capture().has_value());
    output_.read_all();
    terminal->restore();
    EXPECT_EQ(output_.read_all(), "\x1b[0m\x1b[?1049l");
}

TEST_F(TerminalTest, TheDestructorAndTheSignalPathRestoreTheTerminal) {
    {
        // The inner scope destroys the terminal without a call to restore, so the checks after it
        // see the destructor's work alone.
        auto terminal = open_terminal();
        ASSERT_TRUE(terminal->enter().has_value());
    }
    EXPECT_TRUE(testing::same_settings(pty_.settings(), original_));
    EXPECT_TRUE(output_.read_all().ends_with("\x1b[?25h"));

    auto terminal = open_terminal();
    ASSERT_TRUE(terminal->enable_raw_mode().has_value());
    ASSERT_TRUE(terminal->hide_cursor().has_value());
    output_.read_all();
    // Takes no argument, so it has to find the open terminal by itself. Only raw mode and the
    // cursor were changed, so the output holds no sequence for the screen, mouse, paste or focus.
    restore_active_terminal();
    EXPECT_TRUE(testing::same_settings(pty_.settings(), original_));
    EXPECT_EQ(output_.read_all(), "\x1b[0m\x1b[?25h");
}

TEST_F(TerminalTest, DrawWritesTheWholeFirstFrameThenOnlyTheDifferences) {
    auto terminal = open_terminal();
    // No earlier frame is known, so the first draw clears the screen and then writes just the
    // cells that are not blank.
    auto first = terminal->draw([](Buffer& frame) {
        EXPECT_EQ(frame.width(), 80);
        EXPECT_EQ(frame.height(), 24);
        frame.at(0, 0).symbol = "a";
    });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(output_.read_all(), "\x1b[0m\x1b[2J\x1b[1;1H\x1b[0ma\x1b[0m");

    ASSERT_TRUE(terminal->draw([](Buffer& frame) {
        EXPECT_EQ(frame.at(0, 0), Cell{});  // every frame starts empty
        // The callback has to draw "a" again because the frame starts empty. It equals the
        // previous frame's cell, so only "b" is sent, with (5, 3) as 4;6.
        frame.at(0, 0).symbol = "a";
        frame.at(5, 3).symbol = "b";
    }).has_value());
    EXPECT_EQ(output_.read_all(), "\x1b[4;6H\x1b[0mb\x1b[0m");

    ASSERT_TRUE(terminal->draw([](Buffer& frame) {
        frame.at(0, 0).symbol = "a";
        frame.at(5, 3).symbol = "b";
    }).has_value());
    EXPECT_EQ(output_.read_all(), "");

    // "a" has not changed, yet the output must start with a clear: the request makes the next draw
    // ignore the previous frame.
    terminal->request_full_redraw();
    ASSERT_TRUE(terminal->draw([](Buffer& frame) { frame.at(0, 0).symbol = "a"; }).has_value());
    EXPECT_TRUE(output_.read_all().starts_with("\x1b[0m\x1b[2J"));
}

TEST_F(TerminalTest, AutoresizeClearsTheScreenOnlyWhenTheSizeChanged) {
    auto terminal = open_terminal();
    ASSERT_TRUE(terminal->draw([](Buffer& frame) { frame.at(1, 1).symbol = "x"; }).has_value());
    output_.read_all();

    ASSERT_TRUE(terminal->autoresize().has_value());
    EXPECT_EQ(output_.read_all(), "");

    // Changes only the pty. The terminal learns the new size when autoresize asks for it.
    pty_.resize(100, 30);
    ASSERT_TRUE(terminal->autoresize().has_value());
    EXPECT_EQ(terminal->size(), (TerminalSize{100, 30}));
    EXPECT_EQ(output_.read_all(), "\x1b[0m\x1b[2J");
    // autoresize has already cleared the screen, so this draw sends no second clear, only the cell
    // in the last corner: (99, 29) becomes 30;100.
    ASSERT_TRUE(terminal->draw([](Buffer& frame) {
        EXPECT_EQ(frame.width(), 100);
        frame.at(99, 29).symbol = "x";
    }).has_value());
    EXPECT_EQ(output_.read_all(), "\x1b[30;100H\x1b[0mx\x1b[0m");
}

TEST(TerminalWithoutATty, OpensWithTheEnvironmentsSizeButCannotEnterRawMode) {
    Pipe input = Pipe::open();
    Pipe output = Pipe::open();
    ScopedEnv columns("COLUMNS", "132");
    ScopedEnv lines("LINES", "43");
    auto terminal = Terminal::open(input.read.get(), output.write.get());
    ASSERT_TRUE(terminal.has_value());
    EXPECT_EQ((*terminal)->size(), (TerminalSize{132, 43}));
    // The environment can stand in for the size but not for the settings that raw mode changes,
    // which a pipe does not have.
    EXPECT_FALSE((*terminal)->enable_raw_mode().has_value());
}

TEST(TerminalWithoutATty, FailsWithoutAnySize) {
    Pipe input = Pipe::open();
    Pipe output = Pipe::open();
    // LINES alone is not enough; both variables are needed.
    ScopedEnv columns("COLUMNS", std::nullopt);
    ScopedEnv lines("LINES", "43");
    auto terminal = Terminal::open(input.read.get(), output.write.get());
    ASSERT_FALSE(terminal.has_value());
    // message holds only the outer text, without the system error that chain() appends.
    EXPECT_EQ(terminal.error().message, "could not determine the terminal size");
}

}  // namespace
}  // namespace tuiostrel::term
