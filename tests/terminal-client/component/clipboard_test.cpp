// The system clipboard: the choice of tool, the tools run directly, and the terminal escape.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "component/osc52.h"
#include "component/system_clipboard.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace tuiostrel {
namespace {

namespace fs = std::filesystem;
using vantrel::test_support::read_file;
using vantrel::test_support::write_file;

// Checks the bytes of the terminal's copy sequence, then how a clipboard picks between command
// line tools and that sequence. The fixture puts fake shell scripts on a private search path and
// collects the terminal output in a string. A test creates its tools before it makes the
// clipboard, then looks at the returned text, the recorded arguments and the terminal string.
TEST(Osc52, EncodesTheTextInBase64) {
    // The five bytes make one full group of three, QSBC, and a rest of two, which needs one
    // padding sign: CkM=.
    EXPECT_EQ(osc52_copy_sequence("A B\nC"), "\x1b]52;c;QSBCCkM=\x07");
}

class SystemClipboard : public ::testing::Test {
protected:
    // Without this, writing to a tool that has exited without reading its input would kill the
    // test process instead of giving a write error.
    SystemClipboard() {
        ::signal(SIGPIPE, SIG_IGN);  // as the program does
        bin_ = dir_ / "bin";
        fs::create_directories(bin_);
    }

    // A fake tool that records its arguments and input, and answers with `script`.
    void tool(const std::string& name, const std::string& script = "") {
        const fs::path path = bin_ / name;
        // The redirection truncates the file, so it holds the arguments of the latest run, with
        // the newline that echo adds.
        write_file(path, "#!/bin/sh\necho \"$@\" > '" + (dir_ / (name + ".args")).string() + "'\n" + script + "\n");
        ::chmod(path.c_str(), 0755);
    }
    std::string recorded(const std::string& name) { return read_file(dir_ / name); }

    std::unique_ptr<Clipboard> make(ClipboardEnvironment env, std::chrono::milliseconds limit = kClipboardTimeLimit) {
        // The first entry does not exist, so the search has to go on to the second one to find a
        // tool.
        env.path = "/nonexistent:" + bin_.string();
        // The callback keeps a pointer to the fixture, so the clipboard must not outlive it.
        return make_system_clipboard(env, [this](std::string_view bytes) -> vantrel::ErrorOr<void> {
            terminal_ += bytes;
            return {};
        }, limit);
    }

    vantrel::testing::TempDir dir_{"tuiostrel-clipboard"};
    fs::path bin_;
    std::string terminal_;
};

TEST_F(SystemClipboard, UsesWlCopyAndWlPasteOnWayland) {
    tool("wl-copy", "cat > '" + (dir_ / "copied").string() + "'");
    tool("wl-paste", "printf 'from wayland'");
    // With both displays set, picking xclip would show up as a failure here.
    tool("xclip", "exit 3");
    auto clipboard = make({.wayland_display = "wayland-0", .display = ":0"});

    ASSERT_TRUE(clipboard->set_text("A B\nCDE"));
    EXPECT_EQ(recorded("copied"), "A B\nCDE");
    auto pasted = clipboard->get_text();
    ASSERT_TRUE(pasted) << pasted.error().chain();
    EXPECT_EQ(*pasted, "from wayland");
    EXPECT_EQ(recorded("wl-paste.args"), "--no-newline\n");
    EXPECT_TRUE(terminal_.empty());
}

TEST_F(SystemClipboard, UsesXclipOnX11) {
    tool("wl-copy");  // wl-paste is missing, so Wayland is not used
    // The third argument tells the directions apart: in "-selection clipboard -in" it is -in.
    tool("xclip", "if [ \"$3\" = -in ]; then cat > '" + (dir_ / "copied").string() + "'; else printf 'from x'; fi");
    auto clipboard = make({.wayland_display = "wayland-0", .display = ":0"});

    ASSERT_TRUE(clipboard->set_text("text"));
    EXPECT_EQ(recorded("copied"), "text");
    EXPECT_EQ(recorded("xclip.args"), "-selection clipboard -in\n");
    EXPECT_EQ(clipboard->get_text().value_or("failed"), "from x");
    EXPECT_EQ(recorded("xclip.args"), "-selection clipboard -out\n");
}

TEST_F(SystemClipboard, WithoutToolsCopiesThroughTheTerminal) {
    tool("xclip");
    // Empty display names count as no display, so xclip is not started although it is installed,
    // and its arguments file does not appear.
    auto clipboard = make({.wayland_display = "", .display = ""});
    ASSERT_TRUE(clipboard->set_text("hi"));
    EXPECT_EQ(terminal_, "\x1b]52;c;aGk=\x07");
    EXPECT_FALSE(clipboard->get_text());
    EXPECT_FALSE(fs::exists(dir_ / "xclip.args"));
}

TEST_F(SystemClipboard, AFailingToolFallsBackToTheTerminalForCopies) {
    tool("xclip", "exit 1");
    auto clipboard = make({.display = ":0"});
    ASSERT_TRUE(clipboard->set_text("hi"));
    EXPECT_EQ(terminal_, "\x1b]52;c;aGk=\x07");
    auto pasted = clipboard->get_text();
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error().message, "xclip failed (exit status: 1)");
}

TEST_F(SystemClipboard, AHangingToolIsStoppedAtTheTimeLimit) {
    // With exec the sleep takes the place of the shell, so stopping the tool leaves no child
    // behind that holds the pipes open.
    tool("wl-copy", "exec sleep 30");
    tool("wl-paste", "exec sleep 30");
    auto clipboard = make({.wayland_display = "wayland-0"}, std::chrono::milliseconds(200));
    auto pasted = clipboard->get_text();
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error().message, "wl-paste did not finish in time");
    // wl-copy never reads: the write runs out of time and the copy goes through the terminal.
    ASSERT_TRUE(clipboard->set_text(std::string(1 << 20, 'x')));
    // One MiB is more than a pipe holds by default, so the write blocks. Comparing the seven
    // characters of the prefix is enough to show the fallback.
    EXPECT_EQ(terminal_.substr(0, 7), "\x1b]52;c;");
}

}  // namespace
}  // namespace tuiostrel
