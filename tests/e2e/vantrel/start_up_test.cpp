// vantrel's start on a private desktop: the splash page starts the system, the main window
// is revealed, and the settings and login items found on disk decide what happens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <fstream>
#include <regex>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/driven_start.h"
#include "e2e/vantrel/web_driver.h"
#include "support/child_processes.h"
#include "support/file_contents.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::read_file;

bool local_server_listening() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(4875);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

void set_modification_time(const fs::path& file, time_t seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

bool both_windows_hidden_after_reveal(WebDriver& driver) {
    // main_ready waits for the reveal lock: once it has answered, any reveal is complete.
    if (!driver.switch_to_page("index.html")) return false;
    auto ready = driver.invoke("main_ready");
    return ready && ready->resolved && !window_viewable(kMainTitle) && !window_viewable(kSplashTitle);
}

void stop_with_code_zero(VantrelProcess& app) {
    app.signal(SIGTERM);
    auto status = app.wait_for_exit(kEventLimit);
    ASSERT_TRUE(status) << "vantrel did not exit after SIGTERM";
    EXPECT_EQ(status->code, 0) << status->describe() << "\n" << app.error_output();
}

class VantrelStart : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    }
    UserFolders folders;
};

// The command line of the running child of `parent` with this command name; empty when none runs.
std::vector<std::string> child_command_line(int parent, std::string_view name) {
    for (const auto& process : test_support::running_processes()) {
        if (process.parent != parent || process.name != name) continue;
        std::vector<std::string> words;
        std::ifstream in("/proc/" + std::to_string(process.pid) + "/cmdline", std::ios::binary);
        for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
        return words;
    }
    return {};
}

// The build installed with `cmake --install` under a prefix of the test's own, then the installed
// vantrel started from there: it finds the tov-subsystem and the resource folder installed
// beside it.
TEST_F(VantrelStart, FirstStartOfTheInstalledProgramRunsItsSubsystemThenRevealsMainAndWritesNothing) {
    const fs::path prefix = folders.root / "prefix";
    auto install = VantrelProcess::start(
        folders, {.args = {"--install", build_tree_path(), "--prefix", prefix.string()}, .program = cmake_path()});
    ASSERT_TRUE(install);
    auto installed = install->wait_for_exit(kEventLimit);
    ASSERT_TRUE(installed && installed->code == 0) << install->output() << install->error_output();
    for (const char* file : {"bin/vantrel", "bin/tov-subsystem", "share/vantrel/.codex/config.toml.default.file",
                             "share/vantrel/.codex/config.toml.file", "share/vantrel/.codex/AGENTS.md.file",
                             "share/applications/vantrel.desktop", "share/icons/hicolor/32x32/apps/vantrel.png",
                             "share/icons/hicolor/256x256/apps/vantrel.png",
                             "share/Vantrel/applications/dev.vantrel.platform/bin/vantrel-client"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    EXPECT_TRUE(fs::is_directory(prefix / "share/Vantrel/applications/dev.vantrel.platform/share/vantrel-client/bin"));

    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
    ASSERT_NO_FATAL_FAILURE(start_driven(folders,
                                         {.env_unset = {"TOV_SUBSYSTEM_BIN", "TOV_SUBSYSTEM_RESOURCE_DIR"},
                                          .program = (prefix / "bin" / "vantrel").string()},
                                         app, driver));

    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle) && !window_viewable(kSplashTitle); }))
        << app->error_output();
    EXPECT_TRUE(local_server_listening()) << "tov-subsystem is not serving 127.0.0.1:4875";
    EXPECT_THAT(child_command_line(app->pid(), "tov-subsystem"),
                ::testing::ElementsAre((prefix / "bin" / "tov-subsystem").string(), "--resource-dir",
                                       (prefix / "share" / "vantrel").string()));
    // Every window shows the program's icon.
    EXPECT_THAT(window_icon_sizes(kMainTitle), ::testing::Contains(std::pair<long, long>(32, 32)));
    EXPECT_THAT(window_icon_sizes(kSplashTitle), ::testing::Contains(std::pair<long, long>(32, 32)));
    ASSERT_TRUE(driver->switch_to_page("splash.html"));
    // The subsystem's own "ready" line is forwarded beside the manager's report, so it may be
    // the last text shown.
    EXPECT_THAT(driver->text_of("status"), ::testing::AnyOf("Platform ready", "tov: ready"));
    ASSERT_TRUE(driver->switch_to_page("index.html"));
    EXPECT_TRUE(poll_until(kEventLimit, [&] {
        return driver->run("return document.body.innerText.includes('Welcome')") == json(true);
    }));
    EXPECT_TRUE(screenshot(folders, "vantrel-main-window"));

    EXPECT_FALSE(fs::exists(folders.settings_file()));
    EXPECT_FALSE(fs::exists(folders.config / "autostart"));
    driver.reset();
    stop_with_code_zero(*app);
    EXPECT_FALSE(local_server_listening()) << "the subsystem outlived vantrel";
}

TEST_F(VantrelStart, UnparsableSettingsKeepTheLegacyEditionAndTheSplashShowsEveryStep) {
    const std::string broken = "{\"version\": 1, \"settings\": ";
    put_file(folders.settings_file(), broken);
    put_file(folders.legacy_settings_file("Vantrel Environment Manager"), R"({"autostart": true, "minimized": true})");
    put_file(folders.autostart_file("vantrel_environment_mananger"), "[Desktop Entry]\n");
    const fs::path gate = folders.root / "subsystem-may-be-ready";
    auto env = fake_subsystem_env("gate");
    env.emplace_back("FAKE_TOV_GATE", gate.string());
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
    ASSERT_NO_FATAL_FAILURE(start_driven(folders, {.env = env}, app, driver));

    // Held at the subsystem's start: the splash is up, main is not.
    ASSERT_TRUE(driver->switch_to_page("splash.html"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return driver->text_of("status") == "tov: fake subsystem preparing"; }))
        << driver->text_of("status");
    EXPECT_TRUE(window_viewable(kSplashTitle));
    EXPECT_FALSE(window_viewable(kMainTitle));
    EXPECT_TRUE(screenshot(folders, "vantrel-splash-window"));
    ASSERT_TRUE(driver->run("window.seen = []; new MutationObserver(() => window.seen.push("
                            "document.getElementById('status').textContent)).observe("
                            "document.getElementById('status'), {childList: true, characterData: true, subtree: true});"
                            "return true;"));

    put_file(gate, "");
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle) && !window_viewable(kSplashTitle); }))
        << app->error_output();
    auto seen = driver->run("return window.seen;");
    ASSERT_TRUE(seen && seen->is_array() && !seen->empty()) << (seen ? seen->dump() : "nothing");
    // The subsystem's own lines come as "tov: ..."; the manager's report of the ready subsystem follows them.
    const auto ready_line = std::find_if(seen->begin(), seen->end(), [](const json& text) {
        return std::regex_match(text.get<std::string>(), std::regex(R"(tov is ready \(process [0-9]+\))"));
    });
    EXPECT_NE(ready_line, seen->end()) << seen->dump();
    EXPECT_EQ(seen->back(), "Platform ready") << seen->dump();
    EXPECT_FALSE(driver->run("return document.body.classList.contains('failed')").value_or(true));

    // The broken file stays as it was and no legacy edition was looked at.
    EXPECT_EQ(read_file(folders.settings_file()), broken);
    EXPECT_FALSE(fs::exists(folders.autostart_file("vantrel")));
    EXPECT_TRUE(fs::exists(folders.autostart_file("vantrel_environment_mananger")));
    driver.reset();
    stop_with_code_zero(*app);
}

// The hidden splash costs no web process of its own: its page runs in the main page's.
TEST_F(VantrelStart, SplashPageRunsInTheWebProcessOfTheMainPage) {
    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready")});
    ASSERT_TRUE(app);
    // Both pages have run by now: the splash page started the system, the main page reported ready.
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle) && !window_viewable(kSplashTitle); }))
        << app->error_output();
    EXPECT_EQ(test_support::descendants_named(app->pid(), "WebKitWebProces").size(), 1u);
    stop_with_code_zero(*app);
}

// With the main window still hidden the splash is all there is on the screen: a click on its
// close button must not leave a running program without a window.
TEST_F(VantrelStart, ClosingTheSplashBeforeTheRevealIsHeldBack) {
    const fs::path gate = folders.root / "subsystem-may-be-ready";
    const fs::path pid_file = folders.root / "subsystem-pid";
    auto env = fake_subsystem_env("gate");
    env.emplace_back("FAKE_TOV_GATE", gate.string());
    env.emplace_back("FAKE_TOV_PID_FILE", pid_file.string());
    auto app = VantrelProcess::start(folders, {.env = env});
    ASSERT_TRUE(app);
    // The splash page starts the subsystem once it shows.
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return fs::exists(pid_file); })) << app->error_output();
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kSplashTitle); })) << app->error_output();
    ASSERT_FALSE(window_viewable(kMainTitle));

    ASSERT_TRUE(request_window_close(kSplashTitle));
    // The request is in the program's X queue before the subsystem may become ready, so it
    // has been handled by the time the main window shows.
    put_file(gate, "");
    // The reveal hides the splash, as always, but no longer destroys it.
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle) && !window_viewable(kSplashTitle); }))
        << app->error_output();
    EXPECT_TRUE(window_exists(kSplashTitle)) << "the splash window was destroyed by its close request";
    stop_with_code_zero(*app);
}

TEST_F(VantrelStart, MinimizedStartShowsNoWindowAtAll) {
    put_file(folders.settings_file(),
               "{\n  \"version\": 1,\n  \"settings\": {\n    \"autostart\": false,\n    \"minimized\": true,\n"
               "    \"lastSaved\": 1700000000\n  }\n}\n");
    std::unique_ptr<VantrelProcess> app;
    std::unique_ptr<WebDriver> driver;
    ASSERT_NO_FATAL_FAILURE(start_driven(folders, {.env = fake_subsystem_env("ready")}, app, driver));
    EXPECT_FALSE(window_viewable(kSplashTitle));

    ASSERT_TRUE(driver->switch_to_page("splash.html"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return start_has_ended(driver->text_of("status")); }))
        << driver->text_of("status");
    EXPECT_TRUE(both_windows_hidden_after_reveal(*driver));
    driver.reset();
    stop_with_code_zero(*app);
}

// The settings of an earlier edition are taken over once: the new file byte for byte, the
// login item following "autostart", and the earlier editions' login items removed.
struct TakeOverCase {
    const char* name;
    std::optional<std::string> first_edition;   // "Vantrel Environment Manager"
    std::optional<std::string> second_edition;  // "Mirandel Environment Manager"
    bool autostart;
    bool minimized;
};

void PrintTo(const TakeOverCase& row, std::ostream* out) { *out << row.name; }

class LegacyTakeOver : public VantrelStart, public ::testing::WithParamInterface<TakeOverCase> {};

TEST_P(LegacyTakeOver, WritesTheSettingsAndMovesTheLoginItems) {
    const TakeOverCase& row = GetParam();
    const time_t modified = 1700000123;
    for (const auto& [edition, content] : {std::pair{"Vantrel Environment Manager", row.first_edition},
                                           std::pair{"Mirandel Environment Manager", row.second_edition}}) {
        if (!content) continue;
        put_file(folders.legacy_settings_file(edition), *content);
        set_modification_time(folders.legacy_settings_file(edition), modified);
    }
    for (const char* legacy : {"vantrel_environment_mananger", "mirandel_environment_mananger"})
        put_file(folders.autostart_file(legacy), "[Desktop Entry]\nType=Application\nExec=/opt/old/bin/old\n");

    auto app = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready")});
    ASSERT_TRUE(app);
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        return !fs::exists(folders.autostart_file("vantrel_environment_mananger")) &&
               !fs::exists(folders.autostart_file("mirandel_environment_mananger"));
    })) << app->error_output();

    const std::string expected = std::string("{\n  \"version\": 1,\n  \"settings\": {\n    \"autostart\": ") +
                                 (row.autostart ? "true" : "false") + ",\n    \"minimized\": " +
                                 (row.minimized ? "true" : "false") + ",\n    \"lastSaved\": 1700000123\n  }\n}\n";
    EXPECT_EQ(read_file(folders.settings_file()), expected);
    if (row.autostart) {
        const std::string entry = read_file(folders.autostart_file("vantrel"));
        EXPECT_NE(entry.find("\nExec=" + fs::canonical(vantrel_path()).string() + "\n"), std::string::npos) << entry;
    } else {
        EXPECT_FALSE(fs::exists(folders.autostart_file("vantrel")));
    }
    if (!row.minimized) {
        EXPECT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle); })) << app->error_output();
    }
    stop_with_code_zero(*app);
}

INSTANTIATE_TEST_SUITE_P(
    Editions, LegacyTakeOver,
    ::testing::Values(
        TakeOverCase{"FirstEditionWins", R"({"autostart": true, "minimized": false, "theme": "dark"})",
                     R"({"autostart": false, "minimized": true})", true, false},
        TakeOverCase{"BlankFirstEditionFallsToTheSecond", " \n\t ", R"([false, true])", false, true},
        TakeOverCase{"SecondEditionAlone", std::nullopt, R"({"autostart": true})", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::e2e
