// Packages kept in their place, in the real program with hostile packages installed beside a
// victim: the view, the worker and a window page of packages without the permissions for it try
// the local server (the real tov-subsystem on 127.0.0.1:4875 of the test's own network), and
// one package's view tries another's document, storage, view connection, files and worker.
// One program start for all of it.
#include <gtest/gtest.h>

#include "base/fs/read_file.h"
#include "e2e/vantrel/main_page_test.h"
#include "support/net_clients.h"
#include "support/tov_process.h"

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
    const auto control = testing::http_request("GET", "/api/pco?cmd=touch+%22%24HOME%2Fran-control%22&wait=true");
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

}  // namespace
}  // namespace vantrel::e2e
