// The native commands as the real pages call them, through window.__VANTREL__.core.invoke:
// the window guards, the argument errors, unknown names and the capability check.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/driven_start.h"
#include "e2e/vantrel/web_driver.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs a table of command calls against one started program and checks, for each row, whether the
// call resolved or was rejected and with which value or text. Each row names the page that makes
// the call, so one command can appear twice with different answers. All rows share one program and
// one driver session, in table order. After the loop the test checks that no row left a trace,
// then ends the program with SIGTERM.
struct PageCall {
    const char* page;
    const char* command;
    json args;
    bool resolved;
    json value;  // the reply, or the rejection's text
};

TEST(PageCommands, GuardsAndArgumentErrorsReachThePagesWithTheirTexts) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    UserFolders folders;
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
    // A fatal failure inside a helper returns only from the helper; this wrapper ends the test
    // too, before the pointers are used.
    ASSERT_NO_FATAL_FAILURE(start_driven(folders, {.env = fake_subsystem_env("ready")}, app, driver));
    // The main window must be viewable before the calls, or the same check after the loop would
    // prove nothing.
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle); })) << app->error_output();

    // Braced pairs with string keys become a JSON object, so {{"title", "Not mine"}} is {"title":
    // "Not mine"}. A call without arguments needs json::object(), as plain {} would give null.
    const std::vector<PageCall> table = {
        {"index.html", "application_os_platform", json::object(), true, "linux"},
        {"index.html", "start_system", json::object(), false, "system startup can only be requested by the splash window"},
        {"splash.html", "main_ready", json::object(), false, "main readiness can only be reported by the main window"},
        {"splash.html", "close_startup_failure", json::object(), false, "the platform has not reported a startup failure"},
        {"index.html", "close_startup_failure", json::object(), false,
         "startup failure can only be closed by the splash window"},
        {"index.html", "settings_save", {{"request", {{"autostart", "yes"}, {"minimized", false}}}}, false,
         nullptr},  // a type error: checked below by its start
        {"index.html", "settings_save", json::object(), false, "command settings_save missing required key request"},
        {"index.html", "Settings_get", json::object(), false, "command Settings_get not found"},
        {"index.html", "settings_get ", json::object(), false, "command settings_get  not found"},
        {"index.html", "window|set_title", {{"title", "Not mine"}}, false, "Command window|set_title not allowed by ACL"},
        // Commands of the main window alone refuse other pages with texts of their own.
        {"splash.html", "application_manager_list", json::object(), false,
         "Application management is only available in the shell"},
        {"splash.html", "application_manager_remove", {{"folder", "example"}}, false,
         "Application management is only available in the shell"},
        {"splash.html", "application_manager_stopped", {{"requestId", "r1"}, {"error", nullptr}}, false,
         "Application management is only available in the shell"},
        {"splash.html", "application_window_set_theme", {{"theme", {{"mode", "dark"}, {"variables", json::object()}}}},
         false, "only the shell can update the application theme"},
        {"splash.html", "application_fs_exists", {{"applicationId", "a"}, {"request", {{"path", "x"}}}}, false,
         "command application_fs_exists is not available to this page"},
        {"splash.html", "settings_get", json::object(), true,
         {{"autostart", false}, {"minimized", false}, {"lastSaved", nullptr}, {"applicationVersion", "1.0.4"}}},
    };
    for (const auto& call : table) {
        SCOPED_TRACE(std::string(call.page) + " " + call.command);
        // The page comes first because the answer depends on the caller: close_startup_failure is
        // refused with one text from splash.html and another from index.html.
        ASSERT_TRUE(driver->switch_to_page(call.page));
        auto result = driver->invoke(call.command, call.args);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->resolved, call.resolved) << result->value.dump();
        // Null marks the row matched by prefix, so a command that really replies null cannot be
        // listed without changing this branch.
        if (!call.value.is_null()) {
            EXPECT_EQ(result->value, call.value);
        } else {
            // A value that is not a string becomes "", which fails the check below instead of
            // throwing from get.
            const std::string text = result->value.is_string() ? result->value.get<std::string>() : "";
            EXPECT_TRUE(text.starts_with("invalid args `request` for command `settings_save`")) << text;
        }
    }
    // Nothing of it changed anything: no settings written, main still shown, still running.
    EXPECT_FALSE(fs::exists(folders.settings_file()));
    EXPECT_TRUE(window_viewable(kMainTitle));
    // With no time to wait, an empty result means the program has not ended.
    EXPECT_FALSE(app->wait_for_exit(0ms));

    // The driver goes first, while the program it is attached to still runs.
    driver.reset();
    app->signal(SIGTERM);
    auto status = app->wait_for_exit(kEventLimit);
    // Fatal, because the status is dereferenced next.
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

}  // namespace
}  // namespace vantrel::e2e
