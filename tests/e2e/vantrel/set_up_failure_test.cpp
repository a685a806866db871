// A set-up step that cannot find the subsystem ends the start: the message on standard
// error, then the abort.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/source_dir.h"
#include "e2e/vantrel/x_windows.h"
#include "support/child_processes.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;

struct MissingExecutable {
    const char* name;
    const char* relative;  // below the test's folder
    bool make_folder;
};

void PrintTo(const MissingExecutable& row, std::ostream* out) { *out << row.name; }

class SubsystemExecutableMissing : public ::testing::TestWithParam<MissingExecutable> {};

TEST_P(SubsystemExecutableMissing, StopsTheStartWithTheSetUpMessage) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    UserFolders folders;
    const fs::path where = folders.root / GetParam().relative;
    if (GetParam().make_folder) fs::create_directories(where);
    auto app = VantrelProcess::start(folders, {.env = {{"TOV_SUBSYSTEM_BIN", where.string()}}});
    ASSERT_TRUE(app);
    auto status = app->wait_for_exit(kEventLimit);
    ASSERT_TRUE(status) << "vantrel kept running";
    EXPECT_EQ(status->signal, SIGABRT) << status->describe();
    EXPECT_NE(app->error_output().find("Failed to setup app: TOV subsystem executable is missing: " + where.string() +
                                       "\n"),
              std::string::npos)
        << app->error_output();
    EXPECT_FALSE(window_viewable(kSplashTitle));
}

INSTANTIATE_TEST_SUITE_P(Paths, SubsystemExecutableMissing,
                         ::testing::Values(MissingExecutable{"NoFile", "nowhere/tov-subsystem", false},
                                           MissingExecutable{"AFolder", "tov-subsystem", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without bwrap WebKit cannot start a web process in its sandbox (it would abort the program at
// the first one). No page is shown, the splash's included: a window of the desktop's own says
// why, with the line on standard error, and closing it ends the program with status 1.
TEST(WebSandboxMissing, SaysWhyInAWindowOfItsOwnAndEndsWithStatusOne) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    UserFolders folders;
    const std::string with_file_over = (vantrel::e2e::kSource / "tests" / "e2e" / "vantrel" / "with-file-over").string();
    auto app = VantrelProcess::start(folders, {.args = {"/usr/bin/bwrap", "/dev/null", vantrel_path()},
                                               .env = fake_subsystem_env("ready"),
                                               .program = with_file_over});
    ASSERT_TRUE(app);
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kSplashTitle); })) << app->error_output();
    EXPECT_EQ(app->error_output(),
              "the web sandbox cannot start: /usr/bin/bwrap is missing (install bubblewrap)\n");
    EXPECT_FALSE(window_exists(kMainTitle));
    EXPECT_TRUE(test_support::descendants_named(app->pid(), "WebKitWebProces").empty());
    (void)screenshot(folders, "web-sandbox-missing");

    ASSERT_TRUE(request_window_close(kSplashTitle));
    const auto status = app->wait_for_exit(kEventLimit);
    ASSERT_TRUE(status) << "vantrel kept running";
    EXPECT_EQ(status->code, 1) << status->describe();
}

}  // namespace
}  // namespace vantrel::e2e
