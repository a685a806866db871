// Loads that a page did not choose, in a real WebKitGTK view, against the real tov-subsystem:
// the images, backgrounds and videos of a third party on the page vantrel-client shows, its
// style sheet's CORS loads and the preload links on its answers, the beacons and no-cors fetches
// the page sends to a third party, and an agent's artifact page that chooses its own referrer
// policy. Each of their targets would run a command that leaves "ran-<name>" in the local
// server's home folder; none runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "e2e/vantrel-client/client_run.h"
#include "e2e/vantrel/media_references.h"
#include "support/local_server_commands.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::FakeRemoteServer;

using test_support::command_url;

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
    // The routes of the third party at kOtherHost: "/r/<name>" redirects to the command route of
    // each of `names`, and `more` answer as they say.
    nlohmann::json redirects_to_commands(const std::vector<std::string>& names,
                                         nlohmann::json more = nlohmann::json::array()) const {
        for (const std::string& name : names)
            more.push_back({{"prefix", "/r/" + name}, {"status", 302}, {"headers", {{"location", command_url(name)}}}});
        return more;
    }

    // Starts the local server, and the client showing `page` at "/board" of `host` (by default the
    // origin that the client registers), whose "/report/" answers every report. False when
    // either did not start.
    bool show_board(const std::string& page, const std::string& host = kAppHost) {
        pages.set_routes(nlohmann::json::array({
            {{"prefix", "/board"}, {"status", 200}, {"headers", {{"content-type", "text/html; charset=utf-8"}}}, {"body", page}},
            {{"prefix", "/report/"}, {"status", 204}, {"body", ""}},
        }));
        tov.emplace(vantrel::testing::TovOptions{.env = {{"HOME", home.path().string()}}});
        if (!tov->wait_ready()) return false;
        client = start_client(folders, {"-s", origin_of(pages, host) + "/board", "-t", "Board", "-r", "1.0.4"});
        return client != nullptr;
    }
    // What the programs said, for a failure's message.
    [[nodiscard]] std::string said() const {
        return (client ? client->error_output() : std::string()) + (tov ? tov->log() : std::string());
    }

    UserFolders folders;
    vantrel::testing::TempDir home{"tov-home"};
    FakeRemoteServer pages{folders.root};
    std::optional<vantrel::testing::TovProcess> tov;
    std::unique_ptr<VantrelProcess> client;
};

// A page of an origin that vantrel-client registered shows a third party's image, style sheet
// background and video. The third party answers each with a redirect to the command route: the
// browser follows it with the page as Referer, and nothing runs.
TEST_F(LocalServerLoads, AThirdPartysImagesOnAnAllowedPageRunNothing) {
    const fs::path third_folder = folders.root / "third-party";
    fs::create_directories(third_folder);
    FakeRemoteServer third_party{third_folder};
    const std::string third = origin_of(third_party, kOtherHost);
    third_party.set_routes(redirects_to_commands({"image", "background", "video"}));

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
    ASSERT_TRUE(show_board(page)) << said();

    ASSERT_TRUE(wait_for_request(pages, "/report/loaded", kAppHost)) << said();
    for (const std::string name : {"image", "background", "video"}) {
        EXPECT_TRUE(wait_for_request(third_party, "/r/" + name, kOtherHost)) << name;
        EXPECT_FALSE(fs::exists(home / ("ran-" + name))) << name << " ran its command";
    }
}

// A page of an origin that vantrel-client registered sends a beacon, a no-cors fetch (also with
// keepalive) and a preload as fetch to a third party, as analytics do (the client's view acts on
// no preload link, so it sends no preload). The third party answers each with a redirect to the
// command route: the browser follows it with the page as Referer and no Origin, and nothing runs. A beacon's end is not seen by the page: a second beacon, sent right
// after the first and redirected to the page's own server, tells when beacons have gone their way.
TEST_F(LocalServerLoads, WhatAnAllowedPageSendsToAThirdPartyRunsNothingWhenRedirected) {
    const fs::path third_folder = folders.root / "third-party";
    fs::create_directories(third_folder);
    FakeRemoteServer third_party{third_folder};
    const std::string third = origin_of(third_party, kOtherHost);
    const std::vector<std::string> names = {"beacon", "fetch", "keepalive", "preload"};
    third_party.set_routes(redirects_to_commands(
        names, nlohmann::json::array({{{"prefix", "/r/control"},
                                       {"status", 302},
                                       {"headers", {{"location", origin_of(pages, kAppHost) + "/report/beacon"}}}}})));

    const std::string page =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Board</title></head><body>\n"
        "<script>\n"
        "const third = '" + third + "';\n"
        "navigator.sendBeacon(third + '/r/beacon', 'clicked');\n"
        "navigator.sendBeacon(third + '/r/control', 'clicked');\n"
        "const preloaded = new Promise((settled) => {\n"
        "  const link = document.createElement('link');\n"
        "  link.rel = 'preload'; link.as = 'fetch'; link.href = third + '/r/preload';\n"
        "  link.onload = link.onerror = settled;\n"
        "  document.head.append(link);\n"
        "  if (!link.relList.supports('preload')) settled();\n"
        "});\n"
        "const fetched = Promise.all([fetch(third + '/r/fetch', {mode: 'no-cors'}).catch(() => {}),\n"
        "  fetch(third + '/r/keepalive', {mode: 'no-cors', keepalive: true, method: 'POST', body: 'clicked'})\n"
        "    .catch(() => {})]);\n"
        "</script>\n" +
        report_when_loaded("[]", "/report/loaded", "Promise.all([preloaded, fetched])") + "</body></html>";
    ASSERT_TRUE(show_board(page)) << said();

    ASSERT_TRUE(wait_for_request(pages, "/report/loaded", kAppHost)) << said();
    ASSERT_TRUE(wait_for_request(pages, "/report/beacon", kAppHost)) << said();
    for (const std::string& name : names) {
        // The view acts on no preload link: only a browser that does sends the preload.
        if (name != "preload") EXPECT_TRUE(wait_for_request(third_party, "/r/" + name, kOtherHost)) << name;
        EXPECT_FALSE(fs::exists(home / ("ran-" + name))) << name << " ran its command";
    }
}

// The third party's style sheet: CORS loads of the command route with the page's Origin.
const std::vector<std::string> kStyleLoads = {"mask-image", "webkit-mask-image", "shape-outside", "font-face"};
// The preload links that the third party puts on the answer of each of its resources, the
// last named by one of its own addresses that redirects to the command route. WebKit follows
// them on any subresource, in the page's context: "as=script" comes like the page's own JSONP
// load, "as=fetch; crossorigin" like its own fetch.
const std::vector<std::string> kLinkKinds = {"preload-script", "preload-fetch", "preload-style", "modulepreload",
                                             "preload-redirected"};
const std::vector<std::string> kLinkCarriers = {"image", "style", "text"};

std::string link_header(const std::string& carrier, const std::string& third) {
    const auto name = [&](const std::string& kind) { return carrier + "-" + kind; };
    return fmt::format("<{}>; rel=preload; as=script, <{}>; rel=preload; as=fetch; crossorigin, "
                       "<{}>; rel=preload; as=style; crossorigin, <{}>; rel=modulepreload, "
                       "<{}/r/{}>; rel=preload; as=script",
                       command_url(name("preload-script")), command_url(name("preload-fetch")),
                       command_url(name("preload-style")), command_url(name("modulepreload")), third,
                       name("preload-redirected"));
}

// Where the page comes from: an origin that vantrel-client registered, or a developer's own
// loopback server.
class ThirdPartyContent : public LocalServerLoads, public ::testing::WithParamInterface<const char*> {};

// The page holds a third party's style sheet, image and fetched text, and no script of the third
// party. The style sheet pulls the command route through mask-image, -webkit-mask-image,
// shape-outside and @font-face; each of the three answers carries preload links to it. None of
// them runs a command; the page's own JSONP script load and CORS fetch still run theirs. The
// page reports once every load it can see has ended, and whether its view acts on preloads.
TEST_P(ThirdPartyContent, RunsNoCommandThroughStylesOrPreloadLinks) {
    const fs::path third_folder = folders.root / "third-party";
    fs::create_directories(third_folder);
    FakeRemoteServer third_party{third_folder};
    const std::string third = origin_of(third_party, kOtherHost);
    std::vector<std::string> redirected;
    for (const std::string& carrier : kLinkCarriers) redirected.push_back(carrier + "-preload-redirected");
    const std::string style_sheet = test_support::style_sheet_loading(kStyleLoads);
    const std::string image = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    const auto answer = [&](const std::string& path, const std::string& type, const std::string& carrier,
                            const std::string& body) {
        return nlohmann::json{{"prefix", path},
                              {"status", 200},
                              {"headers", {{"content-type", type}, {"access-control-allow-origin", "*"},
                                           {"link", link_header(carrier, third)}}},
                              {"body", body}};
    };
    third_party.set_routes(redirects_to_commands(
        redirected, nlohmann::json::array({answer("/theme.css", "text/css", "style", style_sheet),
                                           answer("/picture.svg", "image/svg+xml", "image", image),
                                           answer("/words.txt", "text/plain", "text", "words")})));

    // The preloads that the guard admits (they come like the page's own script load and fetch):
    // a view that follows preload links ends them with a resource entry, for which the page waits.
    std::vector<std::string> admitted_preloads;
    for (const std::string& carrier : kLinkCarriers)
        for (const std::string kind : {"preload-script", "preload-fetch"})
            admitted_preloads.push_back("'" + command_url(carrier + "-" + kind) + "'");
    // The script at the end of the body runs once the style sheet is in, and lays the page out:
    // the style sheet's loads start then, and the page's load event waits for them to end (a
    // refused CORS load leaves no resource entry to wait for).
    const std::string page = fmt::format(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Board</title>\n"
        "<link rel=\"stylesheet\" href=\"{third}/theme.css\"></head><body>\n"
        "{styled}"
        "<img src=\"{third}/picture.svg\">\n"
        "<script src=\"{jsonp}\"></script>\n"
        "<script>\n"
        "document.body.offsetWidth;\n"
        "const pageLoaded = new Promise((resolve) => addEventListener('load', resolve));\n"
        "const preloads = document.createElement('link').relList.supports('preload');\n"
        "const own = fetch('{fetch}').then((answer) => answer.status, () => 'failed');\n"
        "const words = fetch('{third}/words.txt').then((answer) => answer.text(), () => '');\n"
        "</script>\n{report}</body></html>",
        fmt::arg("third", third), fmt::arg("styled", test_support::styled_elements(kStyleLoads)),
        fmt::arg("jsonp", command_url("own-jsonp")), fmt::arg("fetch", command_url("own-fetch")),
        fmt::arg("report",
                 report_when_loaded("preloads ? [" + fmt::format("{}", fmt::join(admitted_preloads, ", ")) + "] : []",
                                    "/report/loaded", "Promise.all([pageLoaded, own, words, document.fonts.ready])",
                                    "fetch('/report/preloads?supported=' + preloads, {cache: 'no-store'})"
                                    ".catch(() => {});")));
    ASSERT_TRUE(show_board(page, GetParam())) << said();

    ASSERT_TRUE(wait_for_request(pages, "/report/loaded", GetParam())) << said();
    // The view acts on no preload link.
    const auto preloads = wait_for_request(pages, "/report/preloads", GetParam());
    ASSERT_TRUE(preloads) << said();
    EXPECT_EQ(query_field((*preloads)["target"], "supported"), "false");
    for (const std::string path : {"/theme.css", "/picture.svg", "/words.txt"})
        EXPECT_TRUE(wait_for_request(third_party, path, kOtherHost)) << path;
    for (const std::string& name : kStyleLoads) EXPECT_FALSE(fs::exists(home / ("ran-" + name))) << name << " ran its command";
    for (const std::string& carrier : kLinkCarriers)
        for (const std::string& kind : kLinkKinds)
            EXPECT_FALSE(fs::exists(home / ("ran-" + carrier + "-" + kind))) << carrier << ' ' << kind << " ran its command";
    EXPECT_TRUE(fs::exists(home / "ran-own-jsonp")) << said();
    EXPECT_TRUE(fs::exists(home / "ran-own-fetch")) << said();
}

INSTANTIATE_TEST_SUITE_P(Pages, ThirdPartyContent, ::testing::Values(kAppHost, "localhost"),
                         [](const auto& info) { return std::string(info.param) == kAppHost ? "Registered" : "Loopback"; });

// The page shows a third party's videos: each is a QuickTime reference movie that makes the
// media framework in the web process open the command route by itself ("icy://", "icyx://",
// "rtsph://" at 127.0.0.1:4875 or localhost:4875), three of each. The web process has no network
// of its own, and the server refuses the framework's own requests: no command runs, while the
// third party's real clip still plays.
TEST_P(ThirdPartyContent, ItsMediaFilesRunNoCommand) {
    const fs::path third_folder = folders.root / "third-party";
    fs::create_directories(third_folder);
    FakeRemoteServer third_party{third_folder};
    const std::string third = origin_of(third_party, kOtherHost);
    third_party.set_routes(media_reference_routes());
    const std::string page =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Board</title></head><body>\n" +
        media_reference_markup(third, "(clip) => fetch('/report/media?clip=' + encodeURIComponent(clip))") +
        "</body></html>";
    ASSERT_TRUE(show_board(page, GetParam())) << said();

    const auto report = wait_for_request(pages, "/report/media", GetParam());
    EXPECT_TRUE(report) << "the clip neither played nor failed: " << said();
    if (report) {
        EXPECT_EQ(query_field((*report)["target"], "clip"), "loadeddata") << said();
    }
    for (const std::string& name : media_reference_names())
        EXPECT_TRUE(wait_for_request(third_party, "/ref/" + name + ".mov", kOtherHost)) << name;
    expect_no_command_ran(home.path(), media_reference_names());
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
