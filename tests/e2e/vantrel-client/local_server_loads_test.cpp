// Loads that a page did not choose, in a real WebKitGTK view, against the real tov-subsystem:
// the images, backgrounds and videos of a third party on the page vantrel-client shows, and an
// agent's artifact page that chooses its own referrer policy. Each of their targets would run a
// command that leaves "ran-<name>" in the local server's home folder; none runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/vantrel-client/client_run.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::FakeRemoteServer;

// The command route, with a command that leaves "ran-<name>" in the server's home folder and is
// waited for, so that a load that ends has run it when it was admitted.
std::string command_url(const std::string& name) {
    return "http://127.0.0.1:4875/api/pco?cmd=touch+%22%24HOME%2Fran-" + name + "%22&wait=true";
}

// Reports once the browser holds a finished resource entry for each of `urls` (a JavaScript
// array) and `also` (a JavaScript promise) has settled, by a no-cors request for `report`; once
// that request has ended, runs `then` (a JavaScript statement).
std::string report_when_loaded(const std::string& urls, const std::string& report,
                               const std::string& also = "Promise.resolve()", const std::string& then = "") {
    return "<script>\n"
           "const wanted = " + urls + ";\n"
           "const loaded = () => { const seen = performance.getEntriesByType('resource').map((e) => e.name);\n"
           "  return wanted.every((url) => seen.includes(url)); };\n"
           "(async () => {\n"
           "  await " + also + ";\n"
           "  while (!loaded()) await new Promise((resolve) => setTimeout(resolve, 50));\n"
           "  await fetch('" + report + "', {mode: 'no-cors', cache: 'no-store'}).catch(() => {});\n"
           "  " + then + "\n"
           "})();\n"
           "</script>\n";
}

class LocalServerLoads : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through ctest)";
        if (!test_hosts_resolve()) GTEST_SKIP() << "the test's host names do not resolve (run through ctest)";
    }
    UserFolders folders;
    vantrel::testing::TempDir home{"tov-home"};
    FakeRemoteServer pages{folders.root};
};

// A page of an origin that vantrel-client registered shows a third party's image, style sheet
// background and video. The third party answers each with a redirect to the command route: the
// browser follows it with the page as Referer, and nothing runs.
TEST_F(LocalServerLoads, AThirdPartysImagesOnAnAllowedPageRunNothing) {
    const fs::path third_folder = folders.root / "third-party";
    fs::create_directories(third_folder);
    FakeRemoteServer third_party{third_folder};
    const std::string third = origin_of(third_party, kOtherHost);
    auto routes = nlohmann::json::array();
    for (const std::string name : {"image", "background", "video"})
        routes.push_back({{"prefix", "/r/" + name}, {"status", 302}, {"headers", {{"location", command_url(name)}}}});
    third_party.set_routes(routes);

    const std::string page = "<!doctype html><html><head><meta charset=\"utf-8\"><title>Board</title>\n"
                             "<style>#bg { width: 10px; height: 10px; background-image: url('" + third +
                             "/r/background'); }</style></head><body><div id=\"bg\"></div>\n"
                             "<img src=\"" + third + "/r/image\">\n"
                             "<video src=\"" + third + "/r/video\" preload=\"auto\" muted></video>\n" +
                             // A media load that fails leaves no resource entry: its error event tells.
                             report_when_loaded("['" + third + "/r/image', '" + third + "/r/background']",
                                                "/report/loaded",
                                                "new Promise((settled) => { const video = document.querySelector('video');"
                                                " video.onerror = video.onloadeddata = settled; })") +
                             "</body></html>";
    pages.set_routes(nlohmann::json::array({
        {{"prefix", "/board"}, {"status", 200}, {"headers", {{"content-type", "text/html; charset=utf-8"}}}, {"body", page}},
        {{"prefix", "/report/"}, {"status", 204}, {"body", ""}},
    }));

    vantrel::testing::TovProcess tov({.env = {{"HOME", home.path().string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();
    auto client = start_client(folders, {"-s", origin_of(pages, kAppHost) + "/board", "-t", "Board", "-r", "1.0.4"});
    ASSERT_TRUE(client);

    ASSERT_TRUE(wait_for_request(pages, "/report/loaded", kAppHost)) << client->error_output() << tov.log();
    for (const std::string name : {"image", "background", "video"}) {
        EXPECT_TRUE(wait_for_request(third_party, "/r/" + name, kOtherHost)) << name;
        EXPECT_FALSE(fs::exists(home / ("ran-" + name))) << name << " ran its command";
    }
}

// An artifact page asks for `unsafe-url` referrers, so that WebKit names it in full, and tries
// the command route with an image and a no-cors fetch; then it goes on to a page of the default
// policy, whose sibling image still loads.
TEST_F(LocalServerLoads, AnArtifactPageRunsNothingWhateverReferrerItChooses) {
    const std::string report = origin_of(pages, kAppHost) + "/report/";
    pages.set_routes(nlohmann::json::array({{{"prefix", "/report/"}, {"status", 204}, {"body", ""}}}));
    const std::string artifacts = "data/Vantrel/ai/session/.codex/artifacts/";
    const std::string image = command_url("image");
    const std::string fetched = command_url("fetch");
    home.write(artifacts + "page.html",
               "<!doctype html><html><head><meta name=\"referrer\" content=\"unsafe-url\"><title>Chart</title></head>\n"
               "<body><img src=\"" + image + "\"><img src=\"sibling.png\">\n"
               "<script>fetch('" + fetched + "', {mode: 'no-cors'}).catch(() => {});</script>\n" +
                   report_when_loaded("['" + image + "', '" + fetched + "']", report + "tried", "Promise.resolve()",
                                      "location.replace('plain.html');") +
                   "</body></html>");
    home.write(artifacts + "plain.html",
               "<!doctype html><html><head><title>Plain</title></head><body>\n"
               "<img src=\"sibling.png\" onload=\"fetch('" + report + "sibling?outcome=load', {mode: 'no-cors'})\""
               " onerror=\"fetch('" + report + "sibling?outcome=error', {mode: 'no-cors'})\">\n</body></html>");
    home.write(artifacts + "sibling.png",
               std::string("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
                           "\x01\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41\x54\x78\x9c\x63\x60\x00"
                           "\x00\x00\x02\x00\x01\x48\xaf\xa4\x71\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                           67));

    vantrel::testing::TovProcess tov(
        {.env = {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home / "data").string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();
    auto client = start_client(folders, {"-s", "http://127.0.0.1:4875/api/artifacts/page.html", "-t", "Chart", "-r", "1.0.4"});
    ASSERT_TRUE(client);

    ASSERT_TRUE(wait_for_request(pages, "/report/tried", kAppHost)) << client->error_output() << tov.log();
    auto sibling = wait_for_request(pages, "/report/sibling", kAppHost);
    ASSERT_TRUE(sibling) << client->error_output() << tov.log();
    EXPECT_EQ(query_field((*sibling)["target"], "outcome"), "load");
    for (const char* name : {"image", "fetch"}) EXPECT_FALSE(fs::exists(home / ("ran-" + std::string(name)))) << name;
}

}  // namespace
}  // namespace vantrel::e2e
