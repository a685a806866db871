// The desktop opener: the target goes over as the only argument, never as an option, and
// the waiting form reports how the opener ended.
#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/spawn/opener.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::process {
namespace {

using namespace vantrel::tov::testing;
using ::testing::ElementsAre;

// Checks how the opener program is chosen and then runs a fake one in its place, which records the
// targets it receives in a log file. The fixture sets up the temporary folder and the fake first,
// and the tests compare the recorded targets with those passed in. Two ways of opening are
// covered: one returns once the program is started, the other waits for it and turns a failing
// exit status into an error.
TEST(OpenerProgram, IsXdgOpenUnlessTheEnvironmentNamesAnother) {
    {
        test_support::ScopedEnv unset("VANTREL_OPENER", std::nullopt);
        EXPECT_EQ(opener_program(), "xdg-open");
    }
    {
        // An empty variable counts as unset; taken literally, it would leave no program name to
        // start.
        test_support::ScopedEnv empty("VANTREL_OPENER", "");
        EXPECT_EQ(opener_program(), "xdg-open");
    }
    test_support::ScopedEnv set("VANTREL_OPENER", "/opt/bin/my-opener");
    EXPECT_EQ(opener_program(), "/opt/bin/my-opener");
}

class Opener : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_FAKE_OPENER(); }
    vantrel::testing::TempDir temp_{"tov-files"};
    // Declared after `temp_` on purpose: members are initialised in declaration order, and the log
    // path is built from that folder. Destruction runs the other way round, so the folder outlives
    // the fake.
    FakeOpener opener_{temp_ / "opened.log"};
};

TEST_F(Opener, HandsTheTargetOverAsOneArgumentWithoutAShell) {
    // A shell would split this at the space and run the `touch` inside `$(...)`, creating the file
    // `pwned`, whose absence is checked below.
    const std::string target = "/tmp/a b/\"quoted\" $(touch " + (temp_ / "pwned").string() + ");'x'";
    ASSERT_TRUE(open_with_default_application_and_wait(target));
    ASSERT_TRUE(open_with_default_application_and_wait("https://example.org/?a=1&b=2"));
    EXPECT_THAT(opener_.targets(), ElementsAre(target, "https://example.org/?a=1&b=2"));
    EXPECT_FALSE(fs::exists(temp_ / "pwned"));
}

TEST_F(Opener, RefusesATargetThatReadsAsAnOption) {
    // The first character decides: a lone dash is refused as well, and so is a text with a space
    // in it.
    for (const char* target : {"-", "--help", "-e rm"}) {
        const auto started = open_with_default_application(target);
        ASSERT_FALSE(started);
        EXPECT_EQ(started.error().message, "refusing to open a target that starts with '-'");
        const auto waited = open_with_default_application_and_wait(target);
        ASSERT_FALSE(waited);
        EXPECT_EQ(waited.error().message, "refusing to open a target that starts with '-'");
    }
    // The refusal comes before a program is started, so nothing was recorded.
    EXPECT_THAT(opener_.targets(), ::testing::IsEmpty());
}

TEST_F(Opener, WaitingReportsTheExitStatus) {
    test_support::ScopedEnv failing("FAKE_OPENER_EXIT", "5");
    // The lower-level call treats exit code 5 as a result and succeeds; the call further down
    // reports the same ending as an error.
    const auto status = run_opener_and_wait("/x");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 5);
    const auto opened = open_with_default_application_and_wait("/x");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message, "the opener failed: exit status: 5");
}

TEST_F(Opener, StartingWithoutWaitingReturnsAtOnceAndTheOpenerStillRuns) {
    ASSERT_TRUE(open_with_default_application("/some/folder"));
    // The opener runs on its own; look for its record until it shows up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop stops at the first record, so the ten seconds are spent only when the opener never
    // shows up.
    while (opener_.targets().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_THAT(opener_.targets(), ElementsAre("/some/folder"));

    test_support::ScopedEnv missing("VANTREL_OPENER", (temp_ / "no-such-opener").string());
    const auto started = open_with_default_application("/some/folder");
    ASSERT_FALSE(started);
    // A program that cannot be started is reported even without waiting; only what happens after
    // the start goes unseen.
    EXPECT_EQ(started.error().message, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vantrel::process
