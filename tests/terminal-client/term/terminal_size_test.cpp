/*
 * Checks the order in which query_terminal_size looks for a size: first the window size of the
 * descriptors it is given, then COLUMNS and LINES, and last an error. A pty serves as a descriptor
 * that has a size, and a pipe as one that has none.
 */
#include "term/terminal_size.h"

#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "terminal-client/term/pty.h"

namespace tuiostrel::term {
namespace {

using testing::Pipe;
using testing::Pty;
using vantrel::test_support::ScopedEnv;

TEST(TerminalSizeTest, TheWindowSizeWinsOverTheEnvironment) {
    Pty pty = Pty::open(120, 40);
    ScopedEnv columns("COLUMNS", "10");
    ScopedEnv lines("LINES", "10");
    EXPECT_EQ(query_terminal_size(pty.slave.get()), (TerminalSize{120, 40}));
    Pipe pipe = Pipe::open();
    // The pipe has no size, so the second descriptor must be asked before the environment, which
    // would give 10 by 10.
    EXPECT_EQ(query_terminal_size(pipe.write.get(), pty.slave.get()), (TerminalSize{120, 40}));
}

// A null pointer leaves the variable unset. A case that is found must use 100 and 50, the size the
// test compares with.
struct EnvCase {
    const char* columns;
    const char* lines;
    bool found;
};

class TerminalSizeFromEnvTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(TerminalSizeFromEnvTest, FallsBackToPositiveWholeNumbersInColumnsAndLines) {
    Pipe pipe = Pipe::open();
    auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    ScopedEnv columns("COLUMNS", value(GetParam().columns));
    ScopedEnv lines("LINES", value(GetParam().lines));
    auto size = query_terminal_size(pipe.write.get());
    ASSERT_EQ(size.has_value(), GetParam().found);
    if (size) {
        EXPECT_EQ(*size, (TerminalSize{100, 50}));
    } else {
        // Error 25 is ENOTTY from asking the pipe; it stays the reported cause although the
        // environment was tried afterwards.
        EXPECT_EQ(size.error().chain(), "could not determine the terminal size: Inappropriate ioctl for device (os error 25)");
    }
}

// One bad value rejects the pair. 70000 is above 65535, the most a 16-bit size can hold.
INSTANTIATE_TEST_SUITE_P(Cases, TerminalSizeFromEnvTest,
                         ::testing::Values(EnvCase{"100", "50", true}, EnvCase{nullptr, "50", false},
                                           EnvCase{"100", nullptr, false}, EnvCase{"0", "50", false},
                                           EnvCase{"100", "5x", false}, EnvCase{"-1", "50", false},
                                           EnvCase{"70000", "50", false}));

}  // namespace
}  // namespace tuiostrel::term
