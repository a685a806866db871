// vantrel-client on a private desktop against the real tov-subsystem and a remote application
// server: when its main window appears, which pages may reach the local server, what happens
// without one, and how it ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sstream>

#include "base/fs/read_file.h"
#include "base/text/percent_encoding.h"
#include "e2e/vantrel-client/client_run.h"
#include "e2e/vantrel-client/remote_app.h"
#include "e2e/vantrel/preload_page.h"
#include "e2e/vantrel/tray_watcher.h"
#include "support/tov_process.h"

namespace vantrel::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test_support::FakeRemoteServer;

std::string navigation_line(const std::string& url) { return "window.location.replace('" + url + "')\n"; }

void expect_exit_code_zero(VantrelProcess& client) {
    auto status = client.wait_for_exit(kEventLimit);
    ASSERT_TRUE(status) << "vantrel-client did not exit";
    EXPECT_EQ(status->code, 0) << status->describe() << "\n" << client.error_output();
}

class ClientWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
        server.set_routes(remote_app_routes());
    }
    UserFolders folders;
    FakeRemoteServer server{folders.root};
};

TEST_F(ClientWindow, ShowsItsServersPageOnReadinessAndOnlyThatOriginReachesTheLocalServer) {
    if (!test_hosts_resolve()) GTEST_SKIP() << "the test's host names do not resolve (run through ctest)";
    testing::TovProcess tov;
    ASSERT_TRUE(tov.wait_ready()) << tov.log();
    const std::string app = origin_of(server, kAppHost);
    const std::string other = origin_of(server, kOtherHost);
    // The page announces readiness once the test lets it, then goes on to the same page on an
    // origin that nobody registered.
    const std::string start_url = app + "/app?ready=1&next=" + text::percent_encode_component(other + "/app");
    const std::string title = "Team Board";
    auto client = start_client(folders, {"-s", start_url, "-t", title, "-r", "1.0.4"});
    ASSERT_TRUE(client);

    // The hidden main window's page ran, and its first request to the local server was
    // already admitted, answered with its own origin.
    auto local = wait_for_request(server, "/report/local-server", kAppHost);
    ASSERT_TRUE(local) << client->output() << client->error_output() << tov.log();
    EXPECT_EQ(query_field((*local)["target"], "outcome"), "status 200");
    EXPECT_EQ(query_field((*local)["target"], "allow_origin"), app);
    auto page_interface = wait_for_request(server, "/report/page-interface", kAppHost);
    ASSERT_TRUE(page_interface);
    EXPECT_EQ(query_field((*page_interface)["target"], "global"), "undefined");
    EXPECT_THAT(query_field((*page_interface)["target"], "bridge"), Not(HasSubstr("\"ok\"")));
    EXPECT_THAT(query_field((*page_interface)["target"], "bridge"), Not(HasSubstr(app)));
    EXPECT_FALSE(window_viewable(title)) << "the main window was shown before the server was ready";
    EXPECT_TRUE(window_viewable(kClientWindowTitle)) << "the splash window is not shown";

    server.set_routes(remote_app_routes(/*go=*/true));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return window_viewable(title) && !window_viewable(kClientWindowTitle); }))
        << client->error_output();
    EXPECT_TRUE(tov.log_contains("READY_WAITERS: notifying 1 waiter(s)"));
    // The readiness path writes nothing beyond the navigation line (the fallback would).
    EXPECT_EQ(client->output(), navigation_line(start_url));

    auto refused = wait_for_request(server, "/report/local-server", kOtherHost);
    ASSERT_TRUE(refused);
    EXPECT_EQ(query_field((*refused)["target"], "outcome"), "blocked");

    ASSERT_TRUE(request_window_close(title));
    expect_exit_code_zero(*client);
}

TEST_F(ClientWindow, WithoutALocalServerShowsTheMainWindowAtOnceTitledAsGivenAndEndsOnSigterm) {
    const std::string url = server.origin() + "/app";
    const std::string title = R"(<b>Board</b> & "co" \ <i>)";
    auto client = start_client(folders, {"-s", url, "-t", title, "-m"});
    ASSERT_TRUE(client);

    EXPECT_TRUE(poll_until(kEventLimit, [&] { return window_viewable(title) && !window_viewable(kClientWindowTitle); }))
        << client->output() << client->error_output();
    // The client's own icon.
    EXPECT_THAT(window_icon_sizes(title), ::testing::Contains(std::pair<long, long>(32, 32)));
    ASSERT_TRUE(wait_for_request(server, "/app", "127.0.0.1"));
    // The navigation line and one line on the failed connection, in either order: the wait
    // may run before the set-up step has written its line.
    const std::string navigation = navigation_line(url);
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return std::ranges::count(client->output(), '\n') >= 2; }))
        << client->output();
    std::string others = client->output();
    const auto at = others.find(navigation);
    ASSERT_NE(at, std::string::npos) << others;
    others.erase(at, navigation.size());
    EXPECT_EQ(std::ranges::count(others, '\n'), 1) << client->output();

    client->signal(SIGTERM);
    expect_exit_code_zero(*client);
}

// The view acts on no preload link, yet the preloaded style sheets of a page (preload_page.h)
// get what WebKit's own preload gives them: those of its markup, its script and a shadow root
// apply after their "load" event, and one whose media does not match is not even requested.
TEST_F(ClientWindow, APagesPreloadedStyleSheetsApply) {
    nlohmann::json routes = nlohmann::json::array();
    const auto file = [&](const std::string& name, const std::string& type) {
        const auto bytes = vantrel::fs::read_file(kPreloadPageFolder / name);
        ASSERT_TRUE(bytes) << name;
        routes.push_back({{"prefix", "/" + name}, {"status", 200}, {"headers", {{"content-type", type}}}, {"body", *bytes}});
    };
    file("page.html", "text/html; charset=utf-8");
    for (const auto& row : kPreloadCases) file(std::string(row.name) + ".css", "text/css");
    routes.push_back({{"prefix", "/report/"}, {"status", 204}, {"body", ""}});
    server.set_routes(routes);
    auto client = start_client(folders, {"-s", server.origin() + "/page.html", "-t", "Styled", "-m"});
    ASSERT_TRUE(client);

    const auto report = wait_for_request(server, "/report/preload", "127.0.0.1");
    ASSERT_TRUE(report) << client->error_output();
    EXPECT_EQ(query_field((*report)["target"], "supported"), "false");
    expect_preload_results(nlohmann::json::parse(query_field((*report)["target"], "results")));
    const auto requests = server.requests();
    for (const auto& row : kPreloadCases) {
        const std::string sheet = "/" + std::string(row.name) + ".css";
        EXPECT_EQ(std::ranges::any_of(requests, [&](const auto& request) { return request["target"] == sheet; }),
                  row.requested)
            << sheet;
    }
    client->signal(SIGTERM);
    expect_exit_code_zero(*client);
}

// Ended by SIGTERM, on a desktop with a tray host and on one without, the client exits with 0
// and writes nothing to standard error. GLib's critical warnings end it at once (G_DEBUG).
struct QuietExitCase {
    const char* name;
    bool tray_host;
};

void PrintTo(const QuietExitCase& row, std::ostream* out) { *out << row.name; }

class ClientQuietExit : public ClientWindow, public ::testing::WithParamInterface<QuietExitCase> {};

// What the program itself wrote, without the lines of WebKit's web processes: a sandboxed web
// process still starting its page when the program ends may say that its connection to the
// accessibility bus, which the sandbox's D-Bus proxy carries and which ends with the program, has
// closed, or that a load failed inside it.
std::string without_web_process_lines(const std::string& text) {
    const auto from_web_process = [](const std::string& line) {
        return line.find("(WebKitWebProcess:") != std::string::npos || line.starts_with("Source/WebKit/WebProcess/") ||
               line == "ERROR: WebKit encountered an internal error. This is a WebKit bug.";
    };
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && !from_web_process(line)) kept += line + "\n";
    return kept;
}

TEST_P(ClientQuietExit, SigtermEndsItWithCodeZeroAndNothingOnStandardError) {
    std::optional<TrayWatcher> host;
    if (GetParam().tray_host) host.emplace();
    const std::string url = server.origin() + "/app";
    const std::string title = "Quiet Board";
    auto client = start_client(folders, {"-s", url, "-t", title}, {{"G_DEBUG", "fatal-criticals"}});
    ASSERT_TRUE(client);

    // The tray icon is made in the set-up step, as soon as the session bus answers: long before
    // the page has loaded and the main window shows. A host reads it.
    ASSERT_TRUE(wait_for_request(server, "/app", "127.0.0.1")) << client->error_output();
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return window_viewable(title); })) << client->error_output();
    if (host)
        ASSERT_TRUE(poll_until(kEventLimit, [&] { return host->saw("properties-read"); }))
            << ::testing::PrintToString(host->lines());

    client->signal(SIGTERM);
    expect_exit_code_zero(*client);
    EXPECT_EQ(without_web_process_lines(client->error_output()), "") << client->error_output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ClientQuietExit,
                         ::testing::Values(QuietExitCase{"WithoutATrayHost", false}, QuietExitCase{"WithATrayHost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::e2e
