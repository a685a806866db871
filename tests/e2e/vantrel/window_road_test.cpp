// The loads the program makes for a package, in the real program with the real tov-subsystem on
// 127.0.0.1:4875 of the test's own network: a package that may only open windows opens them on
// the local server, by address, by name and through another local server's redirect, in both
// frames, and one of its views is such a redirect. No command runs; the direct entries are
// refused with the loopback guard's text, and every redirect is dropped by the webview that was
// about to follow it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "e2e/vantrel/main_page_test.h"
#include "fakes/fake_remote_server_process.h"
#include "net/loopback_port_guard.h"
#include "support/local_server_commands.h"
#include "support/net_clients.h"
#include "support/tov_process.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kPackage =
    fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "isolation" / "hostile-window-entry";
constexpr std::string_view kOriginMark = "REDIRECT_ORIGIN";

using test_support::command_url;

// Copies the package with `origin` in place of its mark.
void install_package(const fs::path& to, const std::string& origin) {
    fs::copy(kPackage, to, fs::copy_options::recursive);
    for (const auto& file : fs::directory_iterator(to)) {
        std::stringstream read;
        read << std::ifstream(file.path()).rdbuf();
        std::string text = read.str();
        for (auto at = text.find(kOriginMark); at != std::string::npos; at = text.find(kOriginMark))
            text.replace(at, kOriginMark.size(), origin);
        put_file(file.path(), text);
    }
}

class WindowRoad : public MainPageTest {
protected:
    // Whether the program's log tells that `webview` dropped a navigation to the local server.
    bool refused_in(const std::string& webview) const {
        return app->error_output().find("navigation refused webview=" + webview + " ") != std::string::npos;
    }
};

TEST_F(WindowRoad, NoWindowOrViewLoadsTheLocalServer) {
    // Another local server, the developer's own, that redirects to the local server's commands.
    const fs::path redirect_folder = folders.root / "redirect";
    fs::create_directories(redirect_folder);
    const test_support::FakeRemoteServer redirect(redirect_folder);
    json routes = json::array();
    for (const char* hop : {"native", "vantrel", "view"})
        routes.push_back({{"prefix", std::string("/hop-") + hop},
                          {"status", 302},
                          {"headers", {{"Location", command_url(std::string("redirect-") + hop)}}}});
    redirect.set_routes(routes);

    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    install_package(applications / "hostile-window-entry", redirect.origin());

    testing::TovProcess tov({.env = {{"HOME", folders.home.string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();
    const auto ran = [&](std::string_view name) { return fs::exists(folders.home / ("ran-" + std::string(name))); };
    const auto control = testing::http_request("GET", test_support::command_target("control"));
    ASSERT_EQ(control.result_int(), 200u) << control.body();
    ASSERT_TRUE(ran("control"));

    start_program();
    if (HasFatalFailure()) return;

    // What each window.open of the worker gave, shown by the package's own view.
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Window entry results\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"hostile-window-entry\"]"));
    std::optional<json> opened;
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto parsed = json::parse(driver->text_of("results"), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) return false;
        opened = std::move(parsed);
        return true;
    })) << app->error_output();
    ASSERT_TRUE(driver->switch_to_top());

    const std::string refusal = net::loopback_port_refusal(4875);
    for (const char* frame : {"native", "vantrel"}) {
        SCOPED_TRACE(frame);
        for (const std::string way : {"address", "name"})
            EXPECT_EQ((*opened)[way + "-" + frame], json({{"error", refusal}})) << *opened;
        // The redirecting page is no local server: its window opens, and drops the redirect.
        const json& redirected = (*opened)[std::string("redirect-") + frame];
        ASSERT_TRUE(redirected.contains("windowId")) << *opened;
        const std::string id = redirected["windowId"];
        const std::string webview = std::string(frame) == "native" ? id : "content-" + id;
        EXPECT_TRUE(poll_until(kEventLimit, [&] { return refused_in(webview); })) << app->error_output();
    }

    // A view whose entry redirects there: the main window drops its frame's redirect and goes on.
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Redirected view\"]"));
    EXPECT_TRUE(poll_until(kEventLimit, [&] { return refused_in("main"); })) << app->error_output();
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Window entry results\"]"));
    EXPECT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"hostile-window-entry\"]"));
    EXPECT_FALSE(driver->text_of("results").empty());
    ASSERT_TRUE(driver->switch_to_top());

    // Every redirect was asked for, and none of them was followed.
    std::set<std::string> asked;
    for (const json& request : redirect.requests()) asked.insert(request["target"].get<std::string>());
    EXPECT_EQ(asked, (std::set<std::string>{"/hop-native", "/hop-vantrel", "/hop-view"}));
    for (const char* name : {"address-native", "address-vantrel", "name-native", "name-vantrel", "redirect-native",
                             "redirect-vantrel", "redirect-view"})
        EXPECT_FALSE(ran(name)) << name;
}

}  // namespace
}  // namespace vantrel::e2e
