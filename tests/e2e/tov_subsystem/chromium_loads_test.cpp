// A developer's own loopback page in Debian's Chromium, against the real tov-subsystem: the page
// holds a third party's style sheet, and no script of the third party. The style sheet pulls the
// command route through mask-image, -webkit-mask-image, mask, shape-outside and @font-face,
// CORS loads that Chromium sends with the page's Origin. None of them runs a command; the page's
// own JSONP script load and CORS fetch still run theirs.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/fs/read_file.h"
#include "fakes/fake_remote_server_process.h"
#include "runtime/spawn/spawn.h"
#include "support/local_server_commands.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kNodeModules = fs::path(VANTREL_SOURCE_DIR) / "ui" / "node_modules";
const fs::path kPageScript = fs::path(VANTREL_SOURCE_DIR) / "tests" / "e2e" / "tov_subsystem" / "chromium_page.cjs";

using test_support::command_url;

TEST(ChromiumLoads, AThirdPartysStyleSheetOnALoopbackPageRunsNoCommand) {
    if (!fs::exists("/usr/bin/chromium") || !fs::exists(kNodeModules / "playwright-core"))
        GTEST_SKIP() << "needs /usr/bin/chromium and the web UI's packages (./scripts/setup installs both)";
    const TempDir home("tov-home");
    TovProcess tov({.env = {{"HOME", home.path().string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();

    const TempDir served("chromium-loads");
    fs::create_directories(served / "pages");
    fs::create_directories(served / "third");
    const test_support::FakeRemoteServer pages(served / "pages");
    const test_support::FakeRemoteServer third_party(served / "third");
    // 127.0.0.1 is another site than the page's localhost.
    const std::string third = "http://127.0.0.1:" + std::to_string(third_party.port());
    const std::vector<std::string> style_loads = {"mask-image", "webkit-mask-image", "mask", "shape-outside",
                                                  "font-face"};
    const std::string style_sheet = test_support::style_sheet_loading(style_loads);
    third_party.set_routes(nlohmann::json::array(
        {{{"prefix", "/theme.css"}, {"status", 200}, {"headers", {{"content-type", "text/css"}}}, {"body", style_sheet}}}));
    const std::string page =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Board</title>\n"
        "<link rel=\"stylesheet\" href=\"" + third + "/theme.css\"></head><body>\n"
        + test_support::styled_elements(style_loads) +
        "<script src=\"" + command_url("own-jsonp") + "\"></script>\n"
        "<script>fetch('" + command_url("own-fetch") + "').then((answer) => answer.status, () => 'failed')"
        ".then((fetched) => { window.pageReport = {fetched}; });</script>\n"
        "</body></html>";
    pages.set_routes(nlohmann::json::array(
        {{{"prefix", "/board"}, {"status", 200}, {"headers", {{"content-type", "text/html; charset=utf-8"}}}, {"body", page}}}));

    const fs::path result = served / "result.json";
    process::SpawnSpec node;
    node.program = "node";
    node.args = {kPageScript.string(), result.string(), "http://localhost:" + std::to_string(pages.port()) + "/board"};
    for (const std::string& name : style_loads) node.args.push_back(command_url(name));
    for (const std::string name : {"own-jsonp", "own-fetch"}) node.args.push_back(command_url(name));
    node.env_set = {{"NODE_PATH", kNodeModules.string()}};
    auto browser = process::spawn(node);
    ASSERT_TRUE(browser) << browser.error().message;
    const auto ended = browser->wait();
    ASSERT_TRUE(ended && ended->success()) << (ended ? ended->describe() : ended.error().message) << " (the browser's output is above)";

    const auto report = vantrel::fs::read_file(result);
    ASSERT_TRUE(report);
    EXPECT_EQ(nlohmann::json::parse(*report, nullptr, false), nlohmann::json({{"fetched", 200}}));
    for (const std::string& name : style_loads) EXPECT_FALSE(fs::exists(home / ("ran-" + name))) << name << " ran its command";
    EXPECT_TRUE(fs::exists(home / "ran-own-jsonp"));
    EXPECT_TRUE(fs::exists(home / "ran-own-fetch"));
}

}  // namespace
}  // namespace vantrel::testing
