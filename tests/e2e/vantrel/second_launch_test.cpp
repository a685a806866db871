// A second launch of vantrel: it exits at once with 0, the running one brings its main
// window forward, and the vantrel: links it carries start the client window program.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/vantrel/vantrel_run.h"
#include "e2e/vantrel/web_driver.h"
#include "support/file_contents.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

class SecondLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
    }

    // Runs a second vantrel with these arguments; it must end with 0 on its own.
    void launch_again(std::vector<std::string> args) {
        auto again = VantrelProcess::start(folders, {.args = std::move(args), .env = fake_subsystem_env("ready")});
        ASSERT_TRUE(again);
        auto status = again->wait_for_exit(kEventLimit);
        ASSERT_TRUE(status) << "the second launch kept running";
        EXPECT_EQ(status->code, 0) << status->describe() << "\n" << again->error_output();
    }

    void stop(VantrelProcess& app) {
        app.signal(SIGTERM);
        auto status = app.wait_for_exit(kEventLimit);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 0) << status->describe();
    }

    UserFolders folders;
};

TEST_F(SecondLaunch, ExitsAtOnceAndTheFirstBringsItsHiddenMainWindowForward) {
    // Minimised: after the start no window is shown, so only the second launch can show main.
    put_file(folders.settings_file(), R"({"version": 1, "settings": {"minimized": true}})");
    const int inspector = free_loopback_port();
    auto first = VantrelProcess::start(folders, {.env = fake_subsystem_env("ready"), .inspector_port = inspector});
    ASSERT_TRUE(first);
    std::string why;
    auto driver = WebDriver::attach(inspector, &why);
    ASSERT_TRUE(driver) << why << "\n" << first->error_output();
    ASSERT_TRUE(driver->switch_to_page("splash.html"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return start_has_ended(driver->text_of("status")); }));
    ASSERT_TRUE(driver->switch_to_page("index.html"));
    auto ready = driver->invoke("main_ready");  // answers once any reveal is complete
    ASSERT_TRUE(ready && ready->resolved);
    ASSERT_FALSE(window_viewable(kMainTitle));

    launch_again({"/some/file.txt", "--unknown-flag"});
    EXPECT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle); })) << first->error_output();
    EXPECT_FALSE(window_viewable(kSplashTitle));
    driver.reset();
    stop(*first);
}

// A link and the command line of the client it starts (after argv[0]); none: no client.
struct LinkCase {
    const char* name;
    const char* link;
    std::optional<std::vector<std::string>> client_args;
};

std::vector<std::string> client_line(const std::string& server, const std::string& title) {
    return {"-s", server, "-t", title, "-r", "1.0.4", "-m"};
}

std::vector<std::string> split_at_nul(const std::string& bytes) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(bytes.substr(start, end - start));
    return fields;
}

TEST_F(SecondLaunch, LinksStartTheInstalledClientWithTheirServerAndTitle) {
    // The server is handed on in the one form that the client loads; the title as written.
    const std::vector<LinkCase> table = {
        {"plain server", "vantrel:https://build.example.test:8443/",
         client_line("https://build.example.test:8443/", "https://build.example.test:8443")},
        {"server and title, split at the first $", "vantrel:https://a.example.test$Team$Board",
         client_line("https://a.example.test/", "Team$Board")},
        {"Base64 of server and title", "vantrel://aHR0cHM6Ly9iLmV4YW1wbGUudGVzdCRCdWlsZCBTZXJ2ZXI=",
         client_line("https://b.example.test/", "Build Server")},
        {"empty title takes the server", "vantrel:http://c.example.test$ ", client_line("http://c.example.test/", "http://c.example.test")},
        {"authentication route", "vantrel://auth/callback?code=abc", std::nullopt},
        {"no server before $", "vantrel:$Only a title", std::nullopt},
        {"not a web server", "vantrel:file:///etc/passwd", std::nullopt},
        {"looks like an option", "vantrel:-x", std::nullopt},
    };
    const std::string sentinel = "vantrel:https://sentinel.example.test";

    // The fake client, installed where the deep-link code looks for it: the user's root.
    const fs::path installed = folders.data / "Vantrel" / "applications" / "dev.vantrel.platform" / "bin" / "vantrel-client";
    fs::create_directories(installed.parent_path());
    fs::create_symlink(fake_vantrel_client_path(), installed);
    const fs::path records = folders.root / "client-starts";
    fs::create_directories(records);
    auto env = fake_subsystem_env("ready");
    env.emplace_back("FAKE_VANTREL_CLIENT_LOG_DIR", records.string());
    auto first = VantrelProcess::start(folders, {.env = env});
    ASSERT_TRUE(first);
    ASSERT_TRUE(poll_until(kEventLimit, [] { return window_viewable(kMainTitle); })) << first->error_output();

    auto starts = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(records))
            if (entry.path().extension() == ".argv") files.push_back(entry.path());
        return files;
    };
    // Waits for the next client start and hands back its arguments after argv[0].
    std::size_t seen = 0;
    auto next_start = [&]() -> std::optional<std::vector<std::string>> {
        std::vector<fs::path> files;
        if (!poll_until(kEventLimit, [&] { return (files = starts()).size() > seen; })) return std::nullopt;
        for (const auto& file : files) {
            const auto argv = split_at_nul(read_file(file));
            fs::remove(file);
            if (argv.empty()) continue;
            EXPECT_EQ(argv.front(), fs::canonical(fake_vantrel_client_path()).string());
            return std::vector<std::string>(argv.begin() + 1, argv.end());
        }
        return std::nullopt;
    };

    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        launch_again({row.link});
        if (row.client_args) {
            EXPECT_EQ(next_start(), row.client_args);
        } else {
            // A refused link starts nothing: the start after it belongs to the sentinel.
            launch_again({sentinel});
            EXPECT_EQ(next_start(), client_line("https://sentinel.example.test/", "https://sentinel.example.test"));
        }
        EXPECT_TRUE(starts().empty()) << "an extra client was started";
    }
    stop(*first);
}

}  // namespace
}  // namespace vantrel::e2e
