/*
 * Checks the text and the success flag of hand-built ExitStatus values against a table, with no
 * process started.
 */
#include "runtime/spawn/exit_status.h"

#include <string>

#include <gtest/gtest.h>

namespace vantrel::process {
namespace {

TEST(ExitStatus, DescribesItselfAsUsersSeeIt) {
    struct Case {
        ExitStatus status;
        const char* text;
        bool success;
    };
    // Fields not named in an initializer keep their defaults. Signal 40 has no name to show, so
    // its text stops at the number; success needs exit code 0 and no signal.
    for (const auto& c : {Case{{.code = 0}, "exit status: 0", true}, Case{{.code = 3}, "exit status: 3", false},
                          Case{{.code = 255}, "exit status: 255", false},
                          Case{{.signal = 9}, "signal: 9 (SIGKILL)", false},
                          Case{{.signal = 13}, "signal: 13 (SIGPIPE)", false},
                          Case{{.signal = 11, .core_dumped = true}, "signal: 11 (SIGSEGV) (core dumped)", false},
                          Case{{.signal = 40}, "signal: 40", false}}) {
        EXPECT_EQ(c.status.describe(), c.text);
        EXPECT_EQ(c.status.success(), c.success) << c.text;
    }
}

}  // namespace
}  // namespace vantrel::process
