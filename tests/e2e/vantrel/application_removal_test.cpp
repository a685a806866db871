// Removing an installed application from the real program: the main window stops it when asked,
// and everything it runs goes with it: its process (which ignores SIGTERM, so only the kill after
// the stop's grace ends it), its window, its terminal session with the job running there (which
// ignores SIGHUP) and its tray item. Then the package folder goes and the saved data stays.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "e2e/vantrel/source_dir.h"
#include "e2e/vantrel/tray_watcher.h"
#include "e2e/vantrel/x_windows.h"
#include "support/child_processes.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kRemovalApplication = "dev.vantrel.fixture.removal";
constexpr const char* kWindowTitle = "Removal window";

using ApplicationRemoval = MainPageTest;

bool process_is_gone(int pid) {
    for (const auto& p : test_support::running_processes())
        if (p.pid == pid && p.state != 'Z') return false;
    return true;
}

// The number in `file` once something has written it.
int written_pid(const fs::path& file) {
    int pid = 0;
    poll_until(kEventLimit, [&] {
        auto text = vantrel::fs::read_file(file);
        if (text) pid = std::atoi(text->c_str());
        return pid > 0;
    });
    return pid;
}

json bytes_of(std::string_view text) { return json(std::vector<int>(text.begin(), text.end())); }

bool menu_has(const TrayWatcher::Menu& menu, std::string_view entry) {
    return std::ranges::find(menu.entries, entry) != menu.entries.end();
}

TEST_F(ApplicationRemoval, ARunningApplicationIsStoppedAndItsPackageRemovedButItsDataKept) {
    TrayWatcher watcher;
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return watcher.saw("ready"); }));
    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    fs::copy(kSource / "tests" / "fixtures" / "packages" / "process-removal", applications / "removal",
             fs::copy_options::recursive);
    const fs::path pid_file = folders.root / "process.pid";
    const fs::path job_file = folders.root / "job.pid";
    const fs::path data = folders.data / "Vantrel" / "application-data" / kRemovalApplication;

    start_program({{"VANTREL_E2E_PID_FILE", pid_file.string()}, {"SHELL", "/bin/sh"}});

    const int pid = written_pid(pid_file);
    ASSERT_GT(pid, 0) << app->error_output();
    ASSERT_TRUE(fs::exists(data));

    // Its tray item, a window and a terminal session with a job that ignores the hang-up.
    TrayWatcher::Menu menu;
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return menu_has(menu = watcher.read_menu(), "  enabled no-icon Stay"); }))
        << ::testing::PrintToString(menu.entries) << app->error_output();
    auto window = driver->invoke("application_window_open",
                                 {{"applicationId", kRemovalApplication},
                                  {"request", {{"entry", "./page.html"}, {"title", kWindowTitle}, {"frame", "native"}}}});
    ASSERT_TRUE(window && window->resolved) << (window ? window->value.dump() : "no answer");
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kWindowTitle); }));
    auto terminal = driver->invoke(
        "application_terminal_start",
        {{"applicationId", kRemovalApplication}, {"request", {{"terminalKey", "removal"}, {"cols", 80}, {"rows", 24}}}});
    ASSERT_TRUE(terminal && terminal->resolved) << (terminal ? terminal->value.dump() : "no answer");
    const std::string job = "sh -c 'trap \"\" HUP; echo $$ > " + job_file.string() + "; exec sleep 1000'\r";
    auto typed = driver->invoke("application_terminal_write", {{"applicationId", kRemovalApplication},
                                                               {"terminalId", terminal->value["id"]},
                                                               {"data", bytes_of(job)}});
    ASSERT_TRUE(typed && typed->resolved) << (typed ? typed->value.dump() : "no answer");
    const int job_pid = written_pid(job_file);
    ASSERT_GT(job_pid, 0);

    auto listed = driver->invoke("application_manager_list");
    ASSERT_TRUE(listed && listed->resolved) << (listed ? listed->value.dump() : "no reply");
    EXPECT_EQ(listed->value, json::parse(R"([{"folder":"removal","id":"dev.vantrel.fixture.removal",
        "name":"Removal probe","version":"0.1.0","icon":"vantrel:extensions"}])"));

    auto removed = driver->invoke("application_manager_remove", {{"folder", "removal"}});
    ASSERT_TRUE(removed) << app->error_output();
    EXPECT_TRUE(removed->resolved) << removed->value.dump() << app->error_output();
    EXPECT_EQ(removed->value, nullptr);
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return process_is_gone(pid); }));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return process_is_gone(job_pid); }));
    EXPECT_TRUE(poll_until(kEventLimit, [] { return !window_exists(kWindowTitle); }));
    // A menu read at all (the tray's own entries are always there) without the application's entry.
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        menu = watcher.read_menu();
        return !menu.entries.empty() && !menu_has(menu, "enabled Removal probe");
    }))
        << ::testing::PrintToString(menu.entries);
    EXPECT_FALSE(fs::exists(applications / "removal"));
    EXPECT_TRUE(fs::exists(data));

    auto after = driver->invoke("application_manager_list");
    ASSERT_TRUE(after && after->resolved);
    EXPECT_EQ(after->value, json::array());
}

}  // namespace
}  // namespace vantrel::e2e
