// A subsystem that misbehaves: one that never becomes ready fails the start after the real
// 30 s and the splash's Close ends the program with 1; one that ignores the stop message is
// killed after the 10 s grace, and vantrel still exits with 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "support/file_contents.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::read_file;

constexpr std::string_view kStopMessage = "{\"event\":\"stop\"}\n";
// The program's own times: how long a subsystem has to become ready, and how long it has to end
// after the stop message before it is killed.
constexpr auto kReadyTimeLimit = 30s;
constexpr auto kStopGrace = 10s;

class MisbehavingSubsystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    }
    UserFolders folders;
    const fs::path input_log = folders.root / "subsystem-stdin";
    const fs::path pid_file = folders.root / "subsystem-pid";
};

TEST_F(MisbehavingSubsystem, NeverReadyFailsAfterThirtySecondsAndCloseExitsWithOne) {
    const int inspector = free_loopback_port();
    auto env = fake_subsystem_env("never");
    env.emplace_back("FAKE_TOV_STDIN_LOG", input_log.string());
    const auto launched = std::chrono::steady_clock::now();
    auto app = VantrelProcess::start(folders, {.env = env, .inspector_port = inspector});
    ASSERT_TRUE(app);
    std::string why;
    auto driver = WebDriver::attach(inspector, &why);
    ASSERT_TRUE(driver) << why << "\n" << app->error_output();
    ASSERT_TRUE(driver->switch_to_page("splash.html"));

    // Close is refused while the start is still running; the program stays.
    auto early = driver->invoke("close_startup_failure");
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->resolved);
    EXPECT_EQ(early->value, "the platform has not reported a startup failure");

    ASSERT_TRUE(poll_until(kReadyTimeLimit + kEventLimit, [&] {
        return driver->run("return document.body.classList.contains('failed')") == json(true);
    })) << driver->text_of("status");
    const auto failed_after = std::chrono::steady_clock::now() - launched;
    EXPECT_GE(failed_after, 29s);
    EXPECT_TRUE(driver->text_of("status").starts_with("Platform startup failed: ")) << driver->text_of("status");
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return read_file(input_log) == kStopMessage; })) << read_file(input_log);
    EXPECT_TRUE(window_viewable(kSplashTitle));
    EXPECT_FALSE(window_viewable(kMainTitle));
    EXPECT_EQ(driver->run("return getComputedStyle(document.getElementById('close')).display"), json("inline-block"));
    EXPECT_TRUE(screenshot(folders, "vantrel-splash-failed"));

    driver->click("close");  // the program may end before the click is answered
    auto status = app->wait_for_exit(kEventLimit);
    ASSERT_TRUE(status) << "Close did not end the program";
    EXPECT_EQ(status->code, 1) << status->describe();
}

TEST_F(MisbehavingSubsystem, IgnoringTheStopIsKilledAfterTheGraceAndVantrelExitsWithZero) {
    auto env = fake_subsystem_env("ignore-stop");
    env.emplace_back("FAKE_TOV_STDIN_LOG", input_log.string());
    env.emplace_back("FAKE_TOV_PID_FILE", pid_file.string());
    auto app = VantrelProcess::start(folders, {.env = env});
    ASSERT_TRUE(app);
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return fs::exists(pid_file); })) << app->error_output();
    const pid_t subsystem = std::stoi(read_file(pid_file));
    // Should vantrel leave it behind, it must not outlive the test (it ignores SIGTERM).
    struct KillLeftover {
        pid_t pid;
        ~KillLeftover() { ::kill(pid, SIGKILL); }
    } leftover{subsystem};
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle); })) << app->error_output();

    const auto asked = std::chrono::steady_clock::now();
    app->signal(SIGTERM);
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return read_file(input_log) == kStopMessage; })) << read_file(input_log);
    auto status = app->wait_for_exit(kStopGrace + kEventLimit);
    ASSERT_TRUE(status) << "vantrel did not exit";
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(status->code, 0) << status->describe() << "\n" << app->error_output();
    EXPECT_GE(took, 9500ms) << "the subsystem was not given its grace period";
    // The subsystem ignores SIGTERM: it is gone only if it was killed outright.
    errno = 0;
    EXPECT_TRUE(::kill(subsystem, 0) == -1 && errno == ESRCH) << "the subsystem still runs";
}

}  // namespace
}  // namespace vantrel::e2e
