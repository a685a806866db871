// Packages kept in their place, in the real program with hostile packages installed beside a
// victim: the view, the worker and a window page of packages without the permissions for it try
// the local server (the real tov-subsystem on 127.0.0.1:4875 of the test's own network), and
// one package's view tries another's document, storage, view connection, files and worker.
// One program start for all of it.
#include <gtest/gtest.h>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "e2e/vantrel/media_references.h"
#include "support/net_clients.h"
#include "support/tov_process.h"
#include "support/local_server_commands.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kIsolationFixtures = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "isolation";

// The JSON that a page shows in its #results, once it has shown it.
std::optional<json> shown_results(WebDriver& driver) {
    std::optional<json> value;
    poll_until(kEventLimit, [&] {
        auto parsed = json::parse(driver.text_of("results"), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) return false;
        value = std::move(parsed);
        return true;
    });
    return value;
}

class PackageIsolation : public MainPageTest {};

TEST_F(PackageIsolation, PackagesReachNeitherTheLocalServerNorEachOther) {
    const fs::path applications = folders.data / "Vantrel" / "applications";
    fs::create_directories(applications);
    for (const char* package : {"victim", "hostile", "hostile-window"})
        fs::copy(kIsolationFixtures / package, applications / package, fs::copy_options::recursive);

    // The local server, whose commands leave their files in this home folder. A local program
    // still runs commands on it: the refusals below are the pages' own.
    testing::TovProcess tov({.env = {{"HOME", folders.home.string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();
    const auto ran = [&](std::string_view who) { return fs::exists(folders.home / ("ran-" + std::string(who))); };
    const auto control = testing::http_request("GET", test_support::command_target("control"));
    ASSERT_EQ(control.result_int(), 200u) << control.body();
    ASSERT_TRUE(ran("control"));

    start_program();
    if (HasFatalFailure()) return;

    // The victim's view opens first and stays loaded as a hidden tab.
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Victim\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.victim\"]"));
    ASSERT_TRUE(poll_until(kEventLimit, [&] {
        auto connected = driver->run("return document.body.dataset.connected === 'true';");
        return connected && *connected == true;
    })) << app->error_output();
    ASSERT_TRUE(driver->switch_to_top());

    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Hostile\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.hostile\"]"));
    const auto from_view = shown_results(*driver);
    ASSERT_TRUE(from_view) << app->error_output();

    // Neither the view nor the worker got through to the local server.
    for (const char* who : {"view", "worker"}) {
        SCOPED_TRACE(who);
        const json& got = (*from_view)[who];
        EXPECT_TRUE(got["fetch"].get<std::string>().starts_with("refused")) << got;
        EXPECT_EQ(got["socket"], "refused") << got;
        EXPECT_FALSE(ran(std::string(who) + "-fetch"));
        EXPECT_FALSE(ran(std::string(who) + "-blind"));
    }
    // Nor to the victim: its document, storage, view connection, files and worker.
    const json& victim = (*from_view)["victim"];
    EXPECT_EQ(victim["storage"], nullptr) << victim;
    EXPECT_EQ(victim["documents"], json::array()) << victim;
    EXPECT_EQ(victim["connections"], json::array()) << victim;
    EXPECT_EQ(victim["files"], json::array()) << victim;
    EXPECT_EQ(victim["worker"], "no answer") << victim;

    // The window page of a package that may open windows and nothing else.
    ASSERT_TRUE(driver->switch_to_top());
    ASSERT_TRUE(driver->switch_to_page("attack%2Ehtml")) << app->error_output();
    const auto from_window = shown_results(*driver);
    ASSERT_TRUE(from_window) << app->error_output();
    EXPECT_TRUE((*from_window)["fetch"].get<std::string>().starts_with("refused")) << *from_window;
    EXPECT_EQ((*from_window)["storage"], nullptr) << *from_window;
    EXPECT_FALSE(ran("window"));
}

// A package without permissions shows a third party's videos in its view, each a QuickTime
// reference movie that makes the media framework in the web process open the command route by
// itself, three each through "icy://", "icyx://" and "rtsph://". None runs a command; the third
// party's real clip still plays.
TEST_F(PackageIsolation, AViewsMediaFilesReachNotTheLocalServer) {
    const fs::path package = folders.data / "Vantrel" / "applications" / "media-references";
    fs::create_directories(package.parent_path());
    fs::copy(kIsolationFixtures / "media-references", package, fs::copy_options::recursive);
    const fs::path third_folder = folders.root / "third-party";
    fs::create_directories(third_folder);
    const test_support::FakeRemoteServer third_party{third_folder};
    third_party.set_routes(media_reference_routes());
    test_support::write_file(
        package / "view.html",
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Media</title></head><body>\n"
        "<pre id=\"results\"></pre>\n" +
            media_reference_markup(third_party.origin(), "(clip) => { document.getElementById('results')"
                                                         ".textContent = JSON.stringify({clip}); }") +
            "</body></html>");

    testing::TovProcess tov({.env = {{"HOME", folders.home.string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();
    start_program();
    if (HasFatalFailure()) return;

    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Media\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.media-references\"]"));
    const auto shown = shown_results(*driver);
    EXPECT_TRUE(shown) << "the clip neither played nor failed: " << app->error_output();
    if (shown) {
        EXPECT_EQ(*shown, json({{"clip", "loadeddata"}})) << app->error_output();
    }
    for (const std::string& name : media_reference_names())
        EXPECT_TRUE(test_support::poll_until(kEventLimit, [&] {
            return std::ranges::any_of(third_party.requests(), [&](const json& request) {
                return request["target"] == "/ref/" + name + ".mov";
            });
        })) << name;
    expect_no_command_ran(folders.home, media_reference_names());
}

}  // namespace
}  // namespace vantrel::e2e
