// Tray items of an application in the real program: a package's worker puts its items into the
// tray menu, a tray host (the fake watcher on the test's session bus) reads them from the
// exported menu, and clicking one there reaches the worker as a tray event.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vantrel::e2e
