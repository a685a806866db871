// Application packages in the real program: discovery with its diagnostics, workers that
// reach the file commands through the permission check, package pages served through the
// private scheme with the theme, and pages in frames that cannot reach the native side.
#include <gtest/gtest.h>

#include <csignal>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "e2e/vantrel/source_dir.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;


fs::path user_applications(const UserFolders& folders) { return folders.data / "Vantrel" / "applications"; }

void install(const UserFolders& folders, const fs::path& package, const std::string& folder) {
    fs::create_directories(user_applications(folders));
    fs::copy(package, user_applications(folders) / folder, fs::copy_options::recursive);
}

// Everything the main page holds as text (hidden regions included).
std::string page_text(WebDriver& driver) {
    auto text = driver.run("return document.body.textContent;");
    return text && text->is_string() ? text->get<std::string>() : "";
}

class ApplicationPackages : public MainPageTest {
protected:
    // Waits until the main page's text holds `needle`.
    bool page_shows(std::string_view needle) {
        return poll_until(kEventLimit, [&] { return page_text(*driver).find(needle) != std::string::npos; });
    }
};

TEST_F(ApplicationPackages, WorkersReachTheFileCommandsThroughThePermissionCheck) {
    const fs::path fixtures = kSource / "tests" / "fixtures" / "packages";
    install(folders, fixtures / "files-probe", "files-probe");
    install(folders, fixtures / "nofs", "nofs");
    install(folders, fixtures / "broken", "broken");
    const fs::path results = folders.root / "results.json";
    start_program({{"VANTREL_E2E_RESULTS", results.string()}});

    ASSERT_TRUE(poll_until(kEventLimit, [&] { return fs::exists(results); })) << page_text(*driver)
                                                                             << app->error_output();
    const fs::path root = user_applications(folders) / "files-probe";
    auto bytes = vantrel::fs::read_file(results);
    ASSERT_TRUE(bytes);
    const json got = json::parse(*bytes);
    EXPECT_EQ(got["write"], json({{"value", {{"written", true}}}}));
    EXPECT_EQ(got["read"], json({{"value", "h\u00e9llo\n"}}));
    EXPECT_EQ(got["exists"], json({{"value", true}}));
    EXPECT_EQ(got["existsMissing"], json({{"value", false}}));
    EXPECT_EQ(got["readMissing"]["error"],
              "could not read " + (root / "data/missing.txt").string() + ": No such file or directory (os error 2)");
    EXPECT_EQ(got["readDir"]["value"],
              json::array({{{"name", "note.txt"},
                            {"path", (root / "data/note.txt").string()},
                            {"isFile", true},
                            {"isDirectory", false}}}));
    EXPECT_EQ(got["readFolder"]["error"],
              "could not read " + (root / "data").string() + ": Is a directory (os error 21)");
    EXPECT_EQ(got["blank"], json({{"error", "fs path must be a non-empty string"}}));
    EXPECT_EQ(got["platform"], json({{"value", "linux"}}));

    // The package without "fs:readWrite" is refused with the permission text; the broken one
    // is a diagnostic that the status bar counts. Both are lines of the output panel's log.
    ASSERT_TRUE(driver->click_selector(".output-panel__channel[data-channel=\"log\"]")) << page_text(*driver);
    EXPECT_TRUE(page_shows("refused: application dev.vantrel.fixture.nofs does not have permission fs:readWrite"))
        << page_text(*driver);
    EXPECT_TRUE(page_shows("[application:broken] unsupported manifestVersion 2; expected 1")) << page_text(*driver);
    EXPECT_TRUE(page_shows("Ready with package issues"));
    EXPECT_TRUE(page_shows("1 package issue"));
}

// Why an application failed reaches the log in WebKit, whose stacks hold only the frames: the
// message leads the stack, and a failed deactivation carries the application's prefix.
TEST_F(ApplicationPackages, TheLogSaysWhyAnApplicationFailedToActivateOrToDeactivate) {
    const fs::path fixtures = kSource / "tests" / "fixtures" / "packages";
    for (const char* name : {"failing-activation", "no-activate", "log-errors"}) install(folders, fixtures / name, name);
    start_program();
    ASSERT_TRUE(driver->click_selector(".output-panel__channel[data-channel=\"log\"]")) << page_text(*driver);

    EXPECT_TRUE(page_shows("[application:dev.vantrel.fixture.failing-activation] activation refused on purpose"))
        << page_text(*driver);
    EXPECT_TRUE(page_shows("[application:dev.vantrel.fixture.no-activate] main.js must export an activate(context) "
                           "function"))
        << page_text(*driver);
    EXPECT_TRUE(page_shows("[application:dev.vantrel.fixture.log-errors] Error: logged on purpose")) << page_text(*driver);
    // The stack still follows the message: a frame of the failing main script.
    EXPECT_TRUE(page_shows("failing-activation/main.js:")) << page_text(*driver);

    // Removal deactivates the application, whose deactivate fails.
    auto removed = driver->invoke("application_manager_remove", {{"folder", "log-errors"}});
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->resolved) << removed->value.dump();
    EXPECT_TRUE(page_shows("[application:dev.vantrel.fixture.log-errors] deactivation refused on purpose"))
        << page_text(*driver);
}

TEST_F(ApplicationPackages, ThePackagePageLoadsThroughTheSchemeWithItsThemeAndCannotReachTheBridge) {
    install(folders, kSource / "examples" / "packages" / "dev.vantrel.sample.notes", "notes");
    start_program();

    // The sample's center container opens its view as a tab.
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Notes\"]")) << page_text(*driver);
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.sample.notes\"]"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto ready = driver->run("return !document.getElementById('notes').disabled;");
        return ready && *ready == true;
    }));
    const std::vector<std::pair<std::string, json>> page = {
        {"return location.href;", "vantrel-ui://dev.vantrel.sample.notes/dev.vantrel.sample.notes/views/notes.html"},
        {"return document.getElementById('vantrel-view-theme') !== null;", true},
        {"return document.documentElement.dataset.theme || null;", "dark"},
        {"return typeof window.__VANTREL__;", "undefined"},
        // The dark theme's app surface, or its unfocused variant while the window has no focus.
        {"return ['#26292c', '#202325'].includes(getComputedStyle(document.documentElement)"
         ".getPropertyValue('--vantrel-background').trim());",
         true},
    };
    for (const auto& [script, expected] : page) {
        auto value = driver->run(script);
        ASSERT_TRUE(value) << script;
        EXPECT_EQ(*value, expected) << script;
    }

    // A frame that posts to the bridge itself is refused: it holds no page-call key.
    const std::string answer = driver->post_to_bridge("application_os_platform");
    EXPECT_EQ(answer.find("linux"), std::string::npos) << answer;
    EXPECT_TRUE(answer == "no handler" || answer.find("err") != std::string::npos) << answer;

    // Saving goes worker -> page -> bridge -> file command.
    ASSERT_TRUE(driver->run("document.getElementById('notes').value = 'first line';"));
    ASSERT_TRUE(driver->click("save"));
    const fs::path notes = user_applications(folders) / "notes" / "notes.txt";
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto text = vantrel::fs::read_file(notes);
        return text && *text == "first line";
    }));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return driver->text_of("status") == "Saved"; }));
    screenshot(folders, "notes-view-saved");
}

}  // namespace
}  // namespace vantrel::e2e
