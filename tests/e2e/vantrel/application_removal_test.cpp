// Removing an installed application from the real program: the main window stops it when asked,
// its process (which ignores SIGTERM) is killed after the stop's grace, the package folder goes
// and the application's saved data stays.
#include <signal.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "support/child_processes.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kSource = VANTREL_SOURCE_DIR;

using ApplicationRemoval = MainPageTest;

bool process_is_gone(int pid) {
    for (const auto& p : test_support::running_processes())
        if (p.pid == pid && p.state != 'Z') return false;
    return true;
}

TEST_F(ApplicationRemoval, ARunningApplicationIsStoppedAndItsPackageRemovedButItsDataKept) {
    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    fs::copy(kSource / "tests" / "fixtures" / "packages" / "process-removal", applications / "removal",
             fs::copy_options::recursive);
    const fs::path pid_file = folders.root / "process.pid";
    const fs::path data = folders.data / "Vantrel" / "application-data" / "dev.vantrel.fixture.removal";

    start_program({{"VANTREL_E2E_PID_FILE", pid_file.string()}});

    int pid = 0;
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto text = vantrel::fs::read_file(pid_file);
        if (text) pid = std::atoi(text->c_str());
        return pid > 0;
    })) << app->error_output();
    ASSERT_TRUE(fs::exists(data));

    auto listed = driver->invoke("application_manager_list");
    ASSERT_TRUE(listed && listed->resolved) << (listed ? listed->value.dump() : "no reply");
    EXPECT_EQ(listed->value, json::parse(R"([{"folder":"removal","id":"dev.vantrel.fixture.removal",
        "name":"Removal probe","version":"0.1.0","icon":"vantrel:extensions"}])"));

    auto removed = driver->invoke("application_manager_remove", {{"folder", "removal"}});
    ASSERT_TRUE(removed) << app->error_output();
    EXPECT_TRUE(removed->resolved) << removed->value.dump() << app->error_output();
    EXPECT_EQ(removed->value, nullptr);
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return process_is_gone(pid); }));
    EXPECT_FALSE(fs::exists(applications / "removal"));
    EXPECT_TRUE(fs::exists(data));

    auto after = driver->invoke("application_manager_list");
    ASSERT_TRUE(after && after->resolved);
    EXPECT_EQ(after->value, json::array());
}

}  // namespace
}  // namespace vantrel::e2e
