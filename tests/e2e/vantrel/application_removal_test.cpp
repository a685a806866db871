// Removing an installed application from the real program: the main window stops it when asked,
// its process (which ignores SIGTERM) is killed after the stop's grace, the package folder goes
// and the application's saved data stays.
#include <signal.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/fs/read_file.h"
#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "support/child_processes.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kSource = VANTREL_SOURCE_DIR;

class ApplicationRemoval : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    }

    void TearDown() override {
        driver.reset();
        if (!app) return;
        app->signal(SIGTERM);
        EXPECT_TRUE(app->wait_for_exit(kEventLimit));
    }

    UserFolders folders;
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
};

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

    const int inspector = free_loopback_port();
    auto environment = fake_subsystem_env("ready");
    environment.emplace_back("VANTREL_E2E_PID_FILE", pid_file.string());
    app = VantrelProcess::start(folders, {.env = environment, .inspector_port = inspector});
    ASSERT_TRUE(app);
    std::string why;
    driver = WebDriver::attach(inspector, &why);
    ASSERT_TRUE(driver) << why << "\n" << app->error_output();
    ASSERT_TRUE(driver->switch_to_page("index.html"));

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
