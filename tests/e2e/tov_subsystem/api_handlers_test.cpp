// The HTTP API routes that run commands, relay messages to pages and serve artifacts, and the
// readers of their input (query strings, JSON bodies), against the real tov-subsystem.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/net_clients.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"
#include "support/local_server_commands.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(ApiPco, RunsTheCommandWithTheCookieHeaderOnly) {
    TovProcess tov;
    ASSERT_TRUE(tov.wait_ready());
    // The query's cookie never reaches the command; the Cookie header's whole text does.
    auto r = http_request("GET", "/api/pco?cookie=q&cmd=printf+%22%25s%22+%22%24VANTREL_COOKIE%22&wait=true",
                          {{"Cookie", "a=1; sys_sesid=abc"}});
    EXPECT_EQ(r.result_int(), 200);
    EXPECT_EQ(r[boost::beast::http::field::content_type], "text/plain; charset=utf-8");
    EXPECT_EQ(r.body(), R"(callback({"success":true,"message":"a=1; sys_sesid=abc"}))");

    auto failed = http_request("GET", "/api/pco?cmd=echo+oops+%3E%262%3B+exit+3&wait=true");
    EXPECT_EQ(failed.body(), R"(callback({"success":false,"message":"oops\n"}))");

    // Without wait the answer comes at once; "cmd=" inside the text keeps what follows it.
    auto background = http_request("GET", "/api/pco?cmd=x%3D1%26cmd%3Dsleep+5");
    EXPECT_EQ(background.body(), R"(callback({"success":true,"message":""}))");

    auto bad = http_request("GET", "/api/pco?cmd=true&wait=yes");
    EXPECT_EQ(bad.result_int(), 400);
    EXPECT_EQ(bad.body(), "Failed to deserialize query string: provided string was not `true` or `false`");
}

TEST(WsCmd, RunsWithTheConnectionId) {
    TovProcess tov;
    ASSERT_TRUE(tov.wait_ready());
    WsClient page("/ws");
    ASSERT_TRUE(page.connected());
    auto init = page.read();
    ASSERT_TRUE(init);
    auto id = init->substr(init->find("\"uuid\":\"") + 8, 36);
    page.send_text(R"({"id":"c","type":"cmd","payload":{"cmd":"printf %s \"$VANTREL_CONN_ID\"","wait":true}})");
    EXPECT_EQ(page.read(), R"({"value":{"message":")" + id + R"(","success":true},"id":"c"})");
}

TEST(ApiCall, RelaysTheMessageToThePage) {
    TovProcess tov;
    ASSERT_TRUE(tov.wait_ready());
    WsClient page("/ws");
    auto init = page.read();
    ASSERT_TRUE(init);
    auto id = init->substr(init->find("\"uuid\":\"") + 8, 36);
    const Headers json = {{"Content-Type", "application/json; charset=utf-8"}};
    auto r = http_request("POST", "/api/call", json, R"({"conn_id":")" + id + R"(","message":{"b":1,"a":[1, 2]}})");
    EXPECT_EQ(r.result_int(), 200);
    EXPECT_EQ(r.body(), "");
    EXPECT_EQ(page.read(), R"({"id":null,"value":{"a":[1,2],"b":1}})");

    struct Case {
        Headers headers;
        std::string body;
        int status;
        std::string text_start;
    };
    const std::vector<Case> cases = {
        {json, R"({"conn_id":"00000000-0000-0000-0000-000000000000","message":1})", 404,
         "Connection 00000000-0000-0000-0000-000000000000 not found"},
        {json, R"({"conn_id":"abc","message":1})", 422,
         "Failed to deserialize the JSON body into the target type: UUID parsing failed: "},
        {json, R"({"conn_id":")" + id + R"("})", 422,
         "Failed to deserialize the JSON body into the target type: missing field `message`"},
        {json, R"({"conn_id":")" + id + R"(","message":1} x)", 400, "Failed to parse the request body as JSON: "},
        {{{"Content-Type", "text/plain"}}, R"({"conn_id":")" + id + R"(","message":1})", 415,
         "Expected request with `Content-Type: application/json`"},
        {{{"Content-Type", "application/vnd.api+json"}}, R"({"conn_id":")" + id + R"(","message":2})", 200, ""},
    };
    for (const auto& c : cases) {
        auto answer = http_request("POST", "/api/call", c.headers, c.body);
        EXPECT_EQ(answer.result_int(), c.status) << c.body;
        EXPECT_TRUE(answer.body().starts_with(c.text_start)) << answer.body();
    }
    EXPECT_EQ(page.read(), R"({"id":null,"value":2})");
}

TEST(ApiArtifacts, ServedByNameFromTheirSessionOnly) {
    const TempDir home("tov-home");
    const fs::path root = "Vantrel/ai";
    home.write(root / "one/.codex/artifacts/img.PNG", "png-bytes");
    home.write(root / "one/.codex/artifacts/a/b.txt", "in a subfolder");
    home.write(root / "secret.txt", "outside");
    fs::create_symlink(home / root / "secret.txt", home / root / "one/.codex/artifacts/escape.txt");
    fs::create_symlink(home / root / "one/.codex/artifacts/a/b.txt",
                       home / root / "one/.codex/artifacts/inside.txt");
    TovProcess tov({.env = {{"XDG_DATA_HOME", home.path().string()}}});
    ASSERT_TRUE(tov.wait_ready());

    struct Case {
        std::string path;
        int status;
        std::string type;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"img.PNG", 200, "image/png", "png-bytes"},
        {".%2Fimg.PNG", 200, "image/png", "png-bytes"},
        {"a%2Fb.txt", 200, "text/plain; charset=utf-8", "in a subfolder"},
        {"inside.txt", 200, "text/plain; charset=utf-8", "in a subfolder"},
        {"escape.txt", 400, "text/plain; charset=utf-8", "artifact not found"},
        {"a", 400, "text/plain; charset=utf-8", "artifact not found"},
        {"missing.png", 400, "text/plain; charset=utf-8", "artifact not found"},
        {"a%2F..%2Fimg.PNG", 400, "text/plain; charset=utf-8", "invalid artifact path"},
        {"%2Fetc%2Fpasswd", 400, "text/plain; charset=utf-8", "invalid artifact path"},
        {"%FF", 400, "text/plain; charset=utf-8", "Invalid URL: Invalid UTF-8 in `artifact`"},
        // The file system would read a/b.txt, the content type would come from ".html".
        {"a%2Fb.txt%00.html", 400, "text/plain; charset=utf-8", "invalid artifact path"},
    };
    for (const auto& c : cases) {
        auto r = http_request("GET", "/api/artifacts/" + c.path);
        EXPECT_EQ(r.result_int(), c.status) << c.path;
        EXPECT_EQ(r[boost::beast::http::field::content_type], c.type) << c.path;
        EXPECT_EQ(r.body(), c.body) << c.path;
    }
}

// The agent can make its session's ".codex" and artifacts folders (and could replace a session
// folder) as links to anywhere; the folders above the session root are the user's, and may be.
TEST(ApiArtifacts, LinksOfTheAgentsMakingLeadNowhere) {
    const TempDir home("tov-home");
    const TempDir elsewhere("tov-elsewhere");
    const fs::path root = home / "data/Vantrel/ai";
    home.write("data/Vantrel/ai/own/.codex/artifacts/own.txt", "served");
    elsewhere.write("artifacts/by-artifacts-link.txt", "outside");
    elsewhere.write("codex/artifacts/by-codex-link.txt", "outside");
    elsewhere.write("session/.codex/artifacts/by-session-link.txt", "outside");
    fs::create_directories(root / "artifacts-link/.codex");
    fs::create_symlink(elsewhere / "artifacts", root / "artifacts-link/.codex/artifacts");
    fs::create_directories(root / "codex-link");
    fs::create_symlink(elsewhere / "codex", root / "codex-link/.codex");
    fs::create_symlink(elsewhere / "session", root / "session-link");
    fs::create_symlink(home / "data", home / "data-link");
    TovProcess tov({.env = {{"XDG_DATA_HOME", (home / "data-link").string()}}});
    ASSERT_TRUE(tov.wait_ready());

    const std::pair<std::string, int> cases[] = {
        {"own.txt", 200},
        {"by-artifacts-link.txt", 400},
        {"by-codex-link.txt", 400},
        {"by-session-link.txt", 400},
    };
    for (const auto& [name, status] : cases) {
        auto r = http_request("GET", "/api/artifacts/" + name);
        EXPECT_EQ(r.result_int(), status) << name;
        EXPECT_EQ(r.body(), status == 200 ? "served" : "artifact not found") << name;
    }
}

// An artifact is the agent's output, which anyone who steers the agent's input can shape, opened
// from a link in a browser. Its page runs sandboxed, in an opaque origin, and may choose its own
// referrer policy. The rows are what WebKitGTK 2.50 and Chromium 156 send from such a page, for
// an image, a no-cors fetch and a fetch, by default and with `unsafe-url` chosen by the page
// (WebKit then names the page itself, or the server's origin, in Referer; Chromium names
// nothing). None of them runs a command or reaches a file route; the same load of a sibling
// artifact is served.
TEST(ApiArtifacts, NeverRunWithTheServersOrigin) {
    const TempDir home("tov-home");
    home.write("Vantrel/ai/one/.codex/artifacts/page.html", "<img src=\"/api/pco?cmd=touch+ran\">");
    home.write("Vantrel/ai/one/.codex/artifacts/y.png", "png");
    TovProcess tov({.env = {{"XDG_DATA_HOME", home.path().string()}, {"HOME", home.path().string()}}});
    ASSERT_TRUE(tov.wait_ready());

    for (const char* name : {"page.html", "missing.html"}) {
        auto r = http_request("GET", std::string("/api/artifacts/") + name,
                              {{"Sec-Fetch-Site", "none"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}});
        EXPECT_EQ(r.result_int(), std::string_view(name) == "page.html" ? 200 : 400) << name;
        EXPECT_EQ(r["Content-Security-Policy"], "sandbox allow-scripts") << name;
        EXPECT_EQ(r["X-Content-Type-Options"], "nosniff") << name;
        EXPECT_EQ(r["Referrer-Policy"], "same-origin") << name;
    }

    const auto load = [](std::string_view mode, std::string_view dest) {
        return Headers{{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", std::string(mode)},
                       {"Sec-Fetch-Dest", std::string(dest)}};
    };
    const auto with = [](Headers headers, std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return headers;
    };
    const std::string page = "http://127.0.0.1:4875/api/artifacts/page.html";
    const Headers image = load("no-cors", "image");
    const Headers no_cors = load("no-cors", "empty");
    const Headers fetch = with(load("cors", "empty"), "Origin", "null");
    std::vector<std::pair<std::string, Headers>> rows;
    for (const std::string& referer : {page, std::string("http://127.0.0.1:4875/"), std::string("http://localhost:4875/x")}) {
        rows.emplace_back("image, Referer " + referer, with(image, "Referer", referer));
        rows.emplace_back("no-cors fetch, Referer " + referer, with(no_cors, "Referer", referer));
        rows.emplace_back("fetch, Referer " + referer, with(fetch, "Referer", referer));
    }
    for (const std::string origin : {"http://127.0.0.1:4875", "http://localhost:4875"})
        rows.emplace_back("fetch, Origin " + origin, with(with(load("cors", "empty"), "Origin", origin), "Referer", page));
    rows.emplace_back("image, no Referer", image);
    rows.emplace_back("no-cors fetch, no Referer", no_cors);
    rows.emplace_back("fetch, no Referer", fetch);

    int row = 0;
    for (const auto& [name, headers] : rows) {
        const std::string ran = "ran-" + std::to_string(++row);
        for (const std::string target : {test_support::command_target(std::to_string(row)), std::string("/api/file"),
                                         std::string("/api/ready")}) {
            auto r = http_request("GET", target, headers);
            EXPECT_EQ(r.result_int(), 403) << name << ' ' << target;
            EXPECT_EQ(r.body(), "request refused: origin not allowed") << name << ' ' << target;
        }
        for (const std::string target : {"/api/ifs/file", "/api/ifs/remove", "/api/call"}) {
            auto r = http_request("POST", target, headers, R"({"path":"/","kind":"dir","node":""})");
            EXPECT_EQ(r.result_int(), 403) << name << ' ' << target;
        }
        EXPECT_FALSE(fs::exists(home / ran)) << name;
        // A sibling artifact is served to the rows that name the page or the server; "Origin:
        // null" names nobody, whatever the Referer says.
        const auto value = [&](std::string_view field) -> std::optional<std::string> {
            auto found = std::ranges::find(headers, field, &Headers::value_type::first);
            return found == headers.end() ? std::nullopt : std::optional(found->second);
        };
        const bool names_the_server = value("Origin") ? value("Origin") != "null" : value("Referer").has_value();
        auto sibling = http_request("GET", "/api/artifacts/y.png", headers);
        EXPECT_EQ(sibling.result_int(), names_the_server ? 200 : 403) << name;
    }
}

TEST(ApiArtifacts, NoSessionRootYet) {
    const TempDir home("tov-home");
    TovProcess tov({.env = {{"XDG_DATA_HOME", home.path().string()}}});
    ASSERT_TRUE(tov.wait_ready());
    auto r = http_request("GET", "/api/artifacts/x.png");
    EXPECT_EQ(r.result_int(), 400);
    EXPECT_EQ(r.body(), "failed to inspect session artifact root " + (home / "Vantrel/ai").string() +
                            ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vantrel::testing
