// The main window's workbench in the real program, as the user drives it: the application bar
// with the packages' containers, views that talk to their workers, a terminal tab running the
// user's shell, the Settings tab's save and uninstall, and the two themes.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "support/child_processes.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kPackages = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages";

// The text as a JavaScript string (and CSS attribute value) literal.
std::string quoted(std::string_view text) { return json(std::string(text)).dump(); }

class Workbench : public MainPageTest {
protected:
    // Copies fixture packages into the user's applications folder before the program starts.
    void install(std::string_view package) {
        const fs::path applications = folders.data / "Vantrel" / "applications";
        fs::create_directories(applications);
        fs::copy(kPackages / package, applications / package, fs::copy_options::recursive);
    }

    [[nodiscard]] fs::path installed(std::string_view package) const {
        return folders.data / "Vantrel" / "applications" / package;
    }

    // The text of the first element that the selector finds; empty when there is none.
    std::string text_at(std::string_view selector) {
        auto text = driver->run("const e = document.querySelector(" + quoted(selector) +
                                "); return e ? e.textContent : '';");
        return text && text->is_string() ? text->get<std::string>() : "";
    }

    bool exists(std::string_view selector) {
        auto found = driver->run("return document.querySelector(" + quoted(selector) + ") !== null;");
        return found && *found == true;
    }

    // Waits until the selector finds something (or, with `present` false, nothing).
    bool shows(std::string_view selector, bool present = true) {
        return poll_until(kEventLimit, [&] { return exists(selector) == present; });
    }

    // Waits until the element that the selector finds has exactly this text.
    ::testing::AssertionResult shows_text(std::string_view selector, std::string_view expected) {
        std::string last;
        if (poll_until(kEventLimit, [&] { return (last = text_at(selector)) == expected; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << selector << " shows \"" << last << "\", not \"" << expected << "\"";
    }

    // The width and height of the first element that the selector finds, as laid out now.
    std::pair<double, double> size_of(std::string_view selector) {
        auto size = driver->run("const e = document.querySelector(" + quoted(selector) +
                                "); if (!e) return null; const r = e.getBoundingClientRect(); return [r.width, r.height];");
        if (!size || !size->is_array()) return {-1, -1};
        return {(*size)[0].get<double>(), (*size)[1].get<double>()};
    }

    std::string theme_of_page() {
        auto theme = driver->run("return document.documentElement.dataset.theme || '';");
        return theme && theme->is_string() ? theme->get<std::string>() : "";
    }
};

bool process_is_gone(int pid) {
    for (const auto& p : test_support::running_processes())
        if (p.pid == pid && p.state != 'Z') return false;
    return true;
}

std::string bar_button(std::string_view label) {
    return ".application-bar button[aria-label=" + quoted(label) + "]";
}

constexpr std::string_view kListFrame = ".left-container iframe[src$=\"views/list.html\"]";
constexpr std::string_view kBoardFrame = ".workspace iframe[src$=\"views/board.html\"]";

TEST_F(Workbench, ContainersAreInTheApplicationBarAndTheirViewsHearFromTheWorkerInEitherTheme) {
    install("workbench");
    start_program();
    ASSERT_TRUE(shows(bar_button("Probe list"))) << app->error_output();
    ASSERT_TRUE(shows(bar_button("Probe board")));
    ASSERT_TRUE(shows(".application-bar__settings"));
    ASSERT_EQ(theme_of_page(), "dark");

    // Each container opens where it belongs, and its view page shows the worker's answer: the
    // left one in the left region, the center one in a tab of the view's title.
    struct Case {
        std::string_view button;
        std::string_view frame;
        std::string_view answer;
    };
    const Case cases[] = {
        {"Probe list", kListFrame, "Workbench probe answers probe-list #1"},
        {"Probe board", kBoardFrame, "Workbench probe answers probe-board #2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(driver->click_selector(bar_button(c.button)));
        ASSERT_TRUE(driver->switch_to_frame(c.frame)) << app->error_output();
        EXPECT_TRUE(shows_text("#answer", c.answer)) << app->error_output();
        EXPECT_EQ(theme_of_page(), "dark");
        ASSERT_TRUE(driver->switch_to_top());
    }
    EXPECT_TRUE(shows_text(".tab--active .tab__label", "Board"));
    // A center container closes the left region.
    EXPECT_TRUE(shows(".left-container", false));
    ASSERT_TRUE(driver->click_selector(".status-bar button[aria-pressed=\"false\"]"));  // Console
    EXPECT_TRUE(shows(".output-panel"));
    EXPECT_TRUE(screenshot(folders, "workbench-dark"));

    // The theme button switches the shell and the connected view; a view connected afterwards
    // starts in the new theme.
    ASSERT_TRUE(driver->click_selector(".status-bar button[aria-label=\"Switch to light theme\"]"));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return theme_of_page() == "light"; }));
    ASSERT_TRUE(driver->switch_to_frame(kBoardFrame));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return theme_of_page() == "light"; }));
    ASSERT_TRUE(driver->switch_to_top());
    ASSERT_TRUE(driver->click_selector(bar_button("Probe list")));
    ASSERT_TRUE(driver->switch_to_frame(kListFrame));
    EXPECT_TRUE(shows_text("#answer", "Workbench probe answers probe-list #3"));
    EXPECT_EQ(theme_of_page(), "light");
    ASSERT_TRUE(driver->switch_to_top());
    EXPECT_TRUE(shows(".status-bar button[aria-label=\"Switch to dark theme\"]"));
    EXPECT_TRUE(screenshot(folders, "workbench-light"));
}

// The main window's page is drawn while the window is still hidden and has no size. When the
// window is shown before the page has finished loading, the page's first layout happens at the
// window's full size and WebKit sends it no resize event. Whatever the page sizes by the window
// is right in such a start too: the left container, the application bar's slots, the output
// panel and the menus, used at once.
TEST_F(Workbench, SizesTakenFromTheWindowAreRightWhenUsedAsSoonAsTheMainWindowShows) {
    install("workbench");
    start_program();
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle); })) << app->error_output();
    const std::string region = ".left-container-region";
    const std::string handle = region + " [role=separator]";

    ASSERT_TRUE(driver->click_selector(bar_button("Probe list"))) << app->error_output();
    ASSERT_TRUE(shows(handle));
    EXPECT_EQ(size_of(region).first, 400.0);
    ASSERT_TRUE(shows(kListFrame));
    EXPECT_GT(size_of(kListFrame).first, 300) << "the view is not laid out across the container";
    // Both containers have their buttons: the bar holds more slots than containers.
    EXPECT_TRUE(exists(bar_button("Probe board")));
    EXPECT_FALSE(exists(bar_button("More applications")));

    // Another container and back: the left one opens at its width again.
    ASSERT_TRUE(driver->click_selector(bar_button("Probe board")));
    ASSERT_TRUE(shows(handle, false));
    ASSERT_TRUE(driver->click_selector(bar_button("Probe list")));
    ASSERT_TRUE(shows(handle));
    EXPECT_EQ(size_of(region).first, 400.0);

    ASSERT_TRUE(driver->click_selector(".status-bar button[aria-pressed=\"false\"]"));  // Console
    ASSERT_TRUE(shows(".output-panel"));
    EXPECT_EQ(size_of(".output-panel-region").second, 166.0);

    // The Help menu opens within the window, below its trigger.
    ASSERT_TRUE(driver->click_selector(".app-bar button[aria-label=\"Help\"]"));
    ASSERT_TRUE(shows(".menu-dropdown"));
    auto inside = driver->run(
        "const r = document.querySelector('.menu-dropdown').getBoundingClientRect();"
        "return r.left >= 4 && r.right <= innerWidth - 4 && r.top > 0 && r.bottom <= innerHeight && r.height > 0;");
    EXPECT_TRUE(inside && *inside == true) << size_of(".menu-dropdown").first << " x " << size_of(".menu-dropdown").second;
    screenshot(folders, "workbench-at-once");
}

TEST_F(Workbench, ATerminalTabRunsTheShellAndClosingItEndsTheSession) {
    install("terminal-shell");
    start_program({{"SHELL", "/bin/sh"}});
    ASSERT_TRUE(shows_text(".tab--active .tab__label", "Probe shell")) << app->error_output();
    ASSERT_TRUE(shows(".terminal-tab .xterm-rows"));

    // Typed into the terminal as the user would; the output is computed by the shell, so the
    // echoed command line never holds it.
    const fs::path pid_file = folders.root / "shell.pid";
    ASSERT_TRUE(driver->type_into(".terminal-tab .xterm-helper-textarea",
                                  "echo $$ > " + pid_file.string() + "; echo \"$((6*7))-done\"" +
                                      std::string(WebDriver::kEnterKey)));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return text_at(".terminal-tab .xterm-rows").find("42-done") != std::string::npos; }))
        << text_at(".terminal-tab .xterm-rows") << app->error_output();
    int shell = 0;
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto text = vantrel::fs::read_file(pid_file);
        if (text) shell = std::atoi(text->c_str());
        return shell > 0;
    }));
    ASSERT_FALSE(process_is_gone(shell));
    // The terminal fills its tab's whole area.
    auto fills = driver->run(
        "const area = document.querySelector('.tab-content--application:not([hidden])').getBoundingClientRect();"
        "const terminal = document.querySelector('.terminal-tab').getBoundingClientRect();"
        "return [area.top, area.height] + ' ' + [terminal.top, terminal.height];");
    ASSERT_TRUE(fills && fills->is_string());
    const std::string places = fills->get<std::string>();
    EXPECT_EQ(places.substr(0, places.find(' ')), places.substr(places.find(' ') + 1)) << "area, then terminal: " << places;

    screenshot(folders, "workbench-terminal");
    ASSERT_TRUE(driver->click_selector("button[aria-label=\"Close Probe shell tab\"]"));
    EXPECT_TRUE(shows(".terminal-tab", false));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return process_is_gone(shell); })) << "the shell " << shell << " still runs";
}

TEST_F(Workbench, SettingsSavesStartWithOsWritesTheAutostartEntryAndCloses) {
    start_program();
    ASSERT_FALSE(fs::exists(folders.settings_file()));
    ASSERT_TRUE(driver->click_selector(".application-bar__settings")) << app->error_output();
    ASSERT_TRUE(shows(".settings-view"));
    // The stored settings have come in before the switch is touched.
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto value = text_at(".settings-row__value");  // the version
        return !value.empty() && value != "—";
    })) << app->error_output();
    const std::string start_with_os = ".settings-row--switch:nth-child(2)";
    ASSERT_EQ(text_at(start_with_os + " .settings-row__title"), "Start with OS");
    ASSERT_TRUE(driver->click_selector(start_with_os + " .settings-switch"));
    EXPECT_TRUE(shows(start_with_os + " input:checked"));
    ASSERT_TRUE(driver->click_selector(".settings-button--primary"));

    EXPECT_TRUE(shows(".settings-view", false));
    EXPECT_TRUE(shows(".tab__label[title=\"Settings\"]", false));
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return fs::exists(folders.settings_file()); }));
    auto saved = json::parse(vantrel::fs::read_file(folders.settings_file()).value_or(""), nullptr, false);
    ASSERT_FALSE(saved.is_discarded());
    EXPECT_EQ(saved["settings"]["autostart"], true) << saved.dump();
    EXPECT_EQ(saved["settings"]["minimized"], false) << saved.dump();
    const auto entry = vantrel::fs::read_file(folders.autostart_file("vantrel"));
    ASSERT_TRUE(entry) << "no autostart entry";
    EXPECT_NE(entry->find("[Desktop Entry]"), std::string::npos) << *entry;
    EXPECT_NE(entry->find("Exec="), std::string::npos) << *entry;
}

TEST_F(Workbench, UninstallingFromSettingsRemovesThePackageAndItsButtons) {
    install("workbench");
    install("terminal-shell");
    start_program({{"SHELL", "/bin/sh"}});
    ASSERT_TRUE(shows(bar_button("Probe board"))) << app->error_output();
    // The terminal package opens its tab at start-up. Board's page loads once its tab is shown:
    // a terminal tab opened over it first would keep it from loading.
    ASSERT_TRUE(shows(".tab__label[title=\"Probe shell\"]"));
    ASSERT_TRUE(driver->click_selector(bar_button("Probe board")));
    ASSERT_TRUE(shows(kBoardFrame));

    ASSERT_TRUE(driver->click_selector(".application-bar__settings"));
    ASSERT_TRUE(driver->click_selector("button[aria-label=\"Uninstall Workbench probe\"]"));
    ASSERT_TRUE(shows_text(".system-dialog__title", "Uninstall application"));
    EXPECT_TRUE(shows_text(".system-dialog__message",
                           "Uninstall Workbench probe? Its open tabs, windows and managed processes will close. "
                           "Saved application data will be kept."));
    ASSERT_TRUE(driver->click_selector(".system-dialog__confirm"));

    EXPECT_TRUE(poll_until(kEventLimit, [&] { return !fs::exists(installed("workbench")); })) << app->error_output();
    for (const auto label : {"Probe list", "Probe board"}) EXPECT_TRUE(shows(bar_button(label), false)) << label;
    EXPECT_TRUE(shows(kBoardFrame, false));
    EXPECT_TRUE(shows("button[aria-label=\"Uninstall Workbench probe\"]", false));
    // The other package stays, with its card and its tab.
    EXPECT_TRUE(fs::exists(installed("terminal-shell")));
    EXPECT_TRUE(exists("button[aria-label=\"Uninstall Terminal probe\"]"));
    EXPECT_TRUE(exists("button[aria-label=\"Close Probe shell tab\"]"));
}

}  // namespace
}  // namespace vantrel::e2e
