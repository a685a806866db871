// A set-up step that cannot find the subsystem ends the start: the message on standard
// error, then the abort.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/vantrel/vantrel_run.h"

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

}  // namespace
}  // namespace vantrel::e2e
