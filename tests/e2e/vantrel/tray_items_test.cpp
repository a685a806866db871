// Tray items of an application in the real program: a package's worker puts its items into the
// tray menu, a tray host (the fake watcher on the test's session bus) reads them from the
// exported menu, and clicking one there reaches the worker as a tray event. The program's tray
// lets it end quietly with a host and without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "e2e/vantrel/source_dir.h"
#include "e2e/vantrel/tray_watcher.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;


using TrayItems = MainPageTest;

TEST_F(TrayItems, AWorkersItemsAppearInTheExportedMenuAndAClickReachesTheWorker) {
    TrayWatcher watcher;
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return watcher.saw("ready"); }));

    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    fs::copy(kSource / "tests" / "fixtures" / "packages" / "tray-items", applications / "tray-items",
             fs::copy_options::recursive);
    const fs::path results = folders.root / "chosen.json";
    start_program({{"VANTREL_E2E_RESULTS", results.string()}});
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return watcher.saw("properties-read"); }))
        << ::testing::PrintToString(watcher.lines());

    // "Show", the application's submenu under its name, "Quit".
    const std::vector<std::string> expected = {
        "enabled Show",
        "enabled Tray probe",
        "  enabled icon Build all",
        "  disabled no-icon Deploy",
        "enabled Quit",
    };
    TrayWatcher::Menu menu;
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return (menu = watcher.read_menu()).entries == expected; }))
        << ::testing::PrintToString(menu.entries) << app->error_output();

    watcher.send("click " + menu.ids.at("Build all"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto text = vantrel::fs::read_file(results);
        return text && *text == R"({"itemId":"build"})";
    })) << app->error_output();
}

// Ended by SIGTERM, on a desktop with a tray host and on one without, vantrel exits with 0 and
// its standard error holds its own log lines alone, no warning of a library. GLib's critical
// warnings end it at once (G_DEBUG). A slow host answers each registration only after seconds:
// the icon waits for it. On a busy machine, GIO's thread pool can be full while the program makes
// its icon: the library's requests to the pool then come back late and far apart.
struct TrayExitCase {
    const char* name;
    bool tray_host;
    std::vector<std::string> host_args;
    bool busy_gio_pool;
};

void PrintTo(const TrayExitCase& row, std::ostream* out) { *out << row.name; }

class TrayExit : public ::testing::TestWithParam<TrayExitCase> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    }
    UserFolders folders;
};

TEST_P(TrayExit, SigtermEndsTheProgramWithCodeZeroAndNothingOnStandardError) {
    std::optional<TrayWatcher> host;
    if (GetParam().tray_host) host.emplace(GetParam().host_args);
    auto env = fake_subsystem_env("ready");
    env.emplace_back("G_DEBUG", "fatal-criticals");
    if (GetParam().busy_gio_pool) env.emplace_back("LD_PRELOAD", VANTREL_BUSY_GIO_POOL_PRELOAD);
    auto app = VantrelProcess::start(folders, {.env = env});
    ASSERT_TRUE(app);

    // The tray icon is made in the set-up step, as soon as the session bus answers: long before
    // the main window is revealed. A host reads it.
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle) && !window_viewable(kSplashTitle); }))
        << app->error_output();
    if (host) {
        ASSERT_TRUE(poll_until(kEventLimit, [&] { return host->saw("properties-read"); }))
            << ::testing::PrintToString(host->lines());
    }

    app->signal(SIGTERM);
    auto status = app->wait_for_exit(kEventLimit);
    ASSERT_TRUE(status) << "vantrel did not exit after SIGTERM";
    EXPECT_EQ(status->code, 0) << status->describe();
    // GLib writes its warnings as "(program:pid): Domain-LEVEL **: ...".
    EXPECT_THAT(app->error_output(), ::testing::Not(::testing::HasSubstr(" **: ")));
}

INSTANTIATE_TEST_SUITE_P(Desktops, TrayExit,
                         ::testing::Values(TrayExitCase{"WithoutATrayHost", false, {}, false},
                                           TrayExitCase{"WithATrayHost", true, {}, false},
                                           TrayExitCase{"WithASlowTrayHost", true, {"--answer-after", "3000"}, false},
                                           TrayExitCase{"WithATrayHostWhileGioIsBusy", true, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::e2e
