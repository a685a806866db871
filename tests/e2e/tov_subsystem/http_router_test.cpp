// The HTTP side of the local server against the real tov-subsystem: routing, CORS answers,
// "/api/ready", the body limit, and who is let in (Host, Origin, Referer, Sec-Fetch-*).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/net_clients.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"
#include "support/local_server_commands.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
namespace http = boost::beast::http;

constexpr std::string_view kVary[] = {"origin", "access-control-request-method", "access-control-request-headers"};

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string header(const HttpResult& res, std::string_view name) {
    auto it = res.find(name);
    return it == res.end() ? std::string("<absent>") : std::string(it->value());
}

bool has_header(const HttpResult& res, std::string_view name) { return res.find(name) != res.end(); }

// No answer lets a page send credentials.
void expect_no_credentials(const HttpResult& res) { EXPECT_FALSE(has_header(res, "access-control-allow-credentials")); }

// The CORS headers every answer carries; `origin` is the allowed origin echoed back.
void expect_cors(const HttpResult& res, std::string_view origin, bool preflight) {
    EXPECT_EQ(header(res, "access-control-allow-origin"), origin);
    auto vary = lower(header(res, "vary"));
    for (auto name : kVary) EXPECT_NE(vary.find(name), std::string::npos) << "vary: " << vary;
    if (preflight) {
        EXPECT_EQ(header(res, "access-control-allow-methods"), "*");
        EXPECT_EQ(header(res, "access-control-allow-headers"), "*");
    } else {
        EXPECT_EQ(header(res, "access-control-expose-headers"), "*");
    }
    expect_no_credentials(res);
}

class HttpRouter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tov_.wait_ready()); }
    TovProcess tov_;
};

TEST_F(HttpRouter, DebugPingAnswersWithTheProcessId) {
    auto res = http_request("GET", "/debug/ping");
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_EQ(header(res, "content-type"), "application/json");
    EXPECT_EQ(res.body(), R"({"ok":true,"pid":)" + std::to_string(tov_.pid()) + "}");
    EXPECT_TRUE(tov_.log_contains("HTTP_DEBUG: /debug/ping pid=" + std::to_string(tov_.pid()))) << tov_.log();
}

TEST_F(HttpRouter, HeadAnswersWithTheGetHeadersAndNoBody) {
    auto get = http_request("GET", "/debug/ping");
    auto head = http_request("HEAD", "/debug/ping");
    EXPECT_EQ(head.result_int(), 200);
    EXPECT_EQ(header(head, "content-type"), "application/json");
    EXPECT_EQ(header(head, "content-length"), std::to_string(get.body().size()));
    expect_cors(head, "*", false);
    // Read as bytes: nothing may follow the header block.
    auto raw = raw_exchange("HEAD /debug/ping HTTP/1.1\r\nHost: 127.0.0.1:4875\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(raw.starts_with("HTTP/1.1 200")) << raw;
    auto end = raw.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << raw;
    EXPECT_EQ(raw.substr(end + 4), "") << raw;
}

struct RouteCase {
    std::string method;
    std::string target;
    unsigned status;
    std::string allow_contains;  // empty: no Allow header expected
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.method << ' ' << c.target; }

class Routes : public HttpRouter, public ::testing::WithParamInterface<RouteCase> {};

// Unknown paths and wrong methods get empty answers that still carry the CORS headers.
TEST_P(Routes, StatusAllowAndCorsHeaders) {
    const auto& c = GetParam();
    auto res = http_request(c.method, c.target);
    EXPECT_EQ(res.result_int(), c.status);
    if (c.status != 200) {
        EXPECT_EQ(res.body(), "");
    }
    if (c.allow_contains.empty()) {
        EXPECT_FALSE(has_header(res, "allow"));
    } else {
        EXPECT_NE(header(res, "allow").find(c.allow_contains), std::string::npos) << header(res, "allow");
    }
    expect_cors(res, "*", false);
}

INSTANTIATE_TEST_SUITE_P(Table, Routes,
                         ::testing::Values(RouteCase{"GET", "/debug/ping", 200, ""},
                                           RouteCase{"GET", "/debug/ping/", 404, ""},
                                           RouteCase{"GET", "/no/such/path", 404, ""},
                                           RouteCase{"GET", "/api", 404, ""},
                                           RouteCase{"GET", "/api/call", 405, "POST"},
                                           RouteCase{"POST", "/api/ready", 405, "GET"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

class Preflight : public HttpRouter, public ::testing::WithParamInterface<std::string> {};

TEST_P(Preflight, AnswersEmptyWithWildcardsAndTheOrigin) {
    auto res = http_request("OPTIONS", GetParam(),
                            {{"Origin", "http://localhost:3000"},
                             {"Access-Control-Request-Method", "POST"},
                             {"Access-Control-Request-Headers", "content-type"}});
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_EQ(res.body(), "");
    expect_cors(res, "http://localhost:3000", true);
}

INSTANTIATE_TEST_SUITE_P(Table, Preflight, ::testing::Values("/api/ifs", "/no/such/path"),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

std::string ready_body(bool success, int notified) {
    return std::string(R"(callback({"success":)") + (success ? "true" : "false") + R"(,"message":"Notified )" +
           std::to_string(notified) + R"x( ready waiter(s)"}))x";
}

TEST_F(HttpRouter, ApiReadyWithoutWaitersReportsNoSuccess) {
    auto res = http_request("GET", "/api/ready");
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_EQ(header(res, "content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(res.body(), ready_body(false, 0));
}

TEST_F(HttpRouter, ApiReadyReleasesEveryWaiterOnce) {
    WsClient first("/ready"), second("/ready");
    ASSERT_TRUE(first.connected());
    ASSERT_TRUE(second.connected());
    ASSERT_TRUE(tov_.log_count_reaches("READY_HANDLER: registered", 2)) << tov_.log();
    auto res = http_request("GET", "/api/ready");
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_EQ(res.body(), ready_body(true, 2));
    EXPECT_EQ(first.read(), "on_ready");
    EXPECT_EQ(second.read(), "on_ready");
    // Released waiters are gone: the next announcement reaches nobody.
    EXPECT_EQ(http_request("GET", "/api/ready").body(), ready_body(false, 0));
}

struct QueryCase {
    std::string target;
    unsigned status;
    std::string body;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.target; }

class ReadyQuery : public HttpRouter, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ReadyQuery, IsCheckedBeforeAnyWaiterIsTold) {
    auto res = http_request("GET", GetParam().target);
    EXPECT_EQ(res.result_int(), GetParam().status);
    EXPECT_EQ(header(res, "content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(res.body(), GetParam().body);
    expect_no_credentials(res);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadyQuery,
    ::testing::Values(
        QueryCase{"/api/ready?wait=1", 400,
                  "Failed to deserialize query string: provided string was not `true` or `false`"},
        QueryCase{"/api/ready?cookie=a&cookie=b", 400, "Failed to deserialize query string: duplicate field `cookie`"},
        QueryCase{"/api/ready?wait=true&cookie=a&other=1&other=2", 200, ready_body(false, 0)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(HttpRouter, BodyOverTheLimitIsRefusedWith413) {
    auto res = http_request("POST", "/api/ifs/save", {{"Content-Type", "application/json"}},
                            std::string(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(res.result_int(), 413);
    EXPECT_EQ(res.body(), "Failed to buffer the request body: length limit exceeded");
    expect_no_credentials(res);
    // The server is still there for the next request.
    EXPECT_EQ(http_request("GET", "/debug/ping").result_int(), 200);
}

// Who may talk to the server. WebSocket rows try the upgrade; 101 means it was accepted.
struct GuardCase {
    std::string name;
    bool websocket;
    std::string target;
    Headers headers;
    unsigned status;
    std::string allow_origin;  // for admitted HTTP rows
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

constexpr std::string_view kEvil = "https://evil.example";
constexpr std::string_view kListedOrigin = "https://listed.example";

class Guard : public ::testing::TestWithParam<GuardCase> {
protected:
    void SetUp() override { ASSERT_TRUE(tov_.wait_ready()); }
    // Entries that are URLs rather than origins are not taken.
    TovProcess tov_{{.env = {{"TOV_ALLOWED_ORIGINS", "https://other.example, " + std::string(kListedOrigin) +
                                                         ", https://pathed.example/app, http://user@named.example"}}}};
};

TEST_P(Guard, AdmitsLocalCallersAndRefusesForeignPages) {
    const auto& c = GetParam();
    if (c.websocket) {
        // "/agent" needs a page first; its uuid is only looked at after the guard.
        WsClient page("/ws");
        ASSERT_TRUE(page.connected());
        auto init = page.read();
        ASSERT_TRUE(init);
        std::string target = c.target;
        if (auto at = target.find("{page}"); at != std::string::npos)
            target.replace(at, 6, init->substr(init->find("\"uuid\":\"") + 8, 36));
        WsClient ws(target, c.headers);
        if (c.status == 101) {
            EXPECT_TRUE(ws.connected()) << ws.refusal().result_int() << ' ' << ws.refusal().body();
        } else {
            EXPECT_FALSE(ws.connected());
            EXPECT_EQ(ws.refusal().result_int(), c.status);
            expect_no_credentials(ws.refusal());
            EXPECT_FALSE(ws.refusal().count(boost::beast::http::field::access_control_allow_origin));
        }
        return;
    }
    auto res = http_request("GET", c.target, c.headers);
    EXPECT_EQ(res.result_int(), c.status) << res.body();
    expect_no_credentials(res);
    if (c.status == 200) expect_cors(res, c.allow_origin, false);
    // A refused request learns nothing through CORS.
    if (c.status == 403) EXPECT_FALSE(has_header(res, "access-control-allow-origin"));
}

std::vector<GuardCase> guard_cases() {
    const std::string evil(kEvil);
    std::vector<GuardCase> cases = {
        {"DnsRebindingHost", false, "/debug/ping", {{"Host", "evil.example:4875"}}, 403, ""},
        {"ForeignOrigin", false, "/debug/ping", {{"Host", "127.0.0.1:4875"}, {"Origin", evil}}, 403, ""},
        {"ForeignRefererWithoutOrigin", false, "/debug/ping", {{"Referer", evil + "/page"}}, 403, ""},
        {"CrossSiteFetchWithoutOriginOrReferer", false, "/debug/ping", {{"Sec-Fetch-Site", "cross-site"}}, 403, ""},
        {"NullOrigin", false, "/debug/ping", {{"Origin", "null"}}, 403, ""},
        {"LoopbackAddressAsAPrefixOfTheOrigin", false, "/debug/ping", {{"Origin", "http://127.0.0.1.evil.example"}},
         403, ""},
        {"LoopbackAddressAsAPrefixOfTheReferer", false, "/debug/ping",
         {{"Referer", "http://127.0.0.1.evil.example/page"}}, 403, ""},
        {"ListedEntryWithAPath", false, "/debug/ping", {{"Origin", "https://pathed.example"}}, 403, ""},
        {"ListedEntryWithUserInfo", false, "/debug/ping", {{"Origin", "http://named.example"}}, 403, ""},
        {"LocalProgram", false, "/debug/ping", {}, 200, "*"},
        {"LocalhostHost", false, "/debug/ping", {{"Host", "localhost:4875"}}, 200, "*"},
        {"LoopbackOrigin", false, "/debug/ping", {{"Origin", "http://127.0.0.1:8080"}}, 200, "http://127.0.0.1:8080"},
        {"LocalhostOrigin", false, "/debug/ping", {{"Origin", "http://localhost:5173"}}, 200, "http://localhost:5173"},
        {"AppSchemeOrigin", false, "/debug/ping", {{"Origin", "vantrel-app://localhost"}}, 200,
         "vantrel-app://localhost"},
        {"LoopbackV6Referer", false, "/debug/ping", {{"Referer", "http://[::1]:9000/x"}}, 200, "*"},
        {"FetchSiteNone", false, "/debug/ping", {{"Sec-Fetch-Site", "none"}}, 200, "*"},
        {"ListedOrigin", false, "/debug/ping", {{"Origin", std::string(kListedOrigin)}}, 200, std::string(kListedOrigin)},
        {"LocalPageSocket", true, "/ws", {{"Origin", "http://localhost:5173"}}, 101, ""},
        {"LocalProgramReadySocket", true, "/ready", {}, 101, ""},
        {"LocalProgramMcpSocket", true, "/mcp", {}, 101, ""},
        {"LocalPageAgentSocket", true, "/agent?uuid={page}", {{"Origin", "http://127.0.0.1:8080"}}, 101, ""},
    };
    for (auto [name, target] : {std::pair{"Ws", "/ws"}, {"Agent", "/agent?uuid={page}"}, {"Mcp", "/mcp"},
                                {"Ready", "/ready"}})
    {
        cases.push_back({std::string("ForeignOriginSocket") + name, true, target, {{"Origin", evil}}, 403, ""});
        cases.push_back({std::string("LoopbackPrefixOriginSocket") + name, true, target,
                         {{"Origin", "http://127.0.0.1.evil.example"}}, 403, ""});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, Guard, ::testing::ValuesIn(guard_cases()),
                         [](const auto& info) { return info.param.name; });

// Pages of installed packages ("vantrel-ui:" on any host, local pages of the asset protocol,
// sandboxed pages with an opaque origin) are foreign: the command route and every socket
// refuse them, by Origin and by Referer alike. One server start for the whole table.
TEST_F(HttpRouter, RefusesPackagePagesOnRoutesAndSockets) {
    const std::vector<Headers> package_pages = {
        {{"Origin", "vantrel-ui://localhost"}},
        {{"Origin", "vantrel-ui://acme.notes"}},
        {{"Referer", "vantrel-ui://acme.notes/acme.notes/view.html"}},
        {{"Origin", "asset://localhost"}},
        {{"Origin", "asset://acme.notes"}},
        {{"Origin", "null"}},
    };
    WsClient page("/ws");
    ASSERT_TRUE(page.connected());
    auto init = page.read();
    ASSERT_TRUE(init);
    const std::string agent = "/agent?uuid=" + init->substr(init->find("\"uuid\":\"") + 8, 36);
    for (const auto& headers : package_pages) {
        const std::string who = headers.front().first + ": " + headers.front().second;
        for (const std::string target : {"/api/pco?cmd=true&wait=true", "/debug/ping", "/api/ifs/file?path=%2Fetc%2Fhostname"}) {
            auto res = http_request("GET", target, headers);
            EXPECT_EQ(res.result_int(), 403) << who << ' ' << target << ": " << res.body();
            EXPECT_FALSE(has_header(res, "access-control-allow-origin")) << who << ' ' << target;
        }
        for (const std::string& target : {std::string("/ws"), agent, std::string("/mcp"), std::string("/ready")}) {
            WsClient ws(target, headers);
            EXPECT_FALSE(ws.connected()) << who << ' ' << target;
            EXPECT_EQ(ws.refusal().result_int(), 403) << who << ' ' << target;
        }
    }
    // The program's own page scheme stays admitted.
    WsClient own("/ws", {{"Origin", "vantrel-app://localhost"}});
    EXPECT_TRUE(own.connected()) << own.refusal().result_int();
}

// A browser's own document load (a window opened at the server, as WebKit sends it) runs no
// command; it reaches only the ping and an artifact. Pages' fetches and local programs still run
// their commands. Each command row leaves "ran-<row>" in the server's home folder when it runs.
TEST(DocumentLoads, RunNothingAndReachOnlyThePingAndArtifacts) {
    const TempDir home("tov-home");
    home.write("data/Vantrel/ai/one/.codex/artifacts/chart.txt", "chart");
    TovProcess tov({.env = {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home / "data").string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();

    const Headers navigation = {{"Sec-Fetch-Site", "none"}, {"Sec-Fetch-Mode", "navigate"}, {"Sec-Fetch-Dest", "document"}};
    struct Case {
        std::string name;
        std::string target;  // "{ran}" stands for a command that leaves ran-<name>
        Headers headers;
        unsigned status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"window", "{ran}", navigation, 403, "request refused: not a page's own request"},
        {"typed", "{ran}", {{"Sec-Fetch-Site", "none"}}, 403, "request refused: not a page's own request"},
        {"form", "{ran}", {{"Origin", "http://localhost:5173"}, {"Sec-Fetch-Site", "same-site"}, {"Sec-Fetch-Mode", "navigate"}},
         403, "request refused: not a page's own request"},
        {"ping", "/debug/ping", navigation, 200, R"({"ok":true,"pid":)" + std::to_string(tov.pid()) + "}"},
        {"artifact", "/api/artifacts/chart.txt", navigation, 200, "chart"},
        {"program", "{ran}", {}, 200, ""},
        {"page", "{ran}",
         {{"Origin", "http://localhost:5173"}, {"Sec-Fetch-Site", "same-site"}, {"Sec-Fetch-Mode", "cors"},
          {"Sec-Fetch-Dest", "empty"}},
         200, ""},
        // The server's own pages are the agent's artifacts: their requests run nothing.
        {"same-origin", "{ran}", {{"Origin", "http://127.0.0.1:4875"}, {"Sec-Fetch-Site", "same-origin"}, {"Sec-Fetch-Mode", "cors"}},
         403, "request refused: origin not allowed"},
    };
    for (const Case& c : cases) {
        std::string target = c.target;
        if (target == "{ran}") target = test_support::command_target(c.name);
        auto res = http_request("GET", target, c.headers);
        EXPECT_EQ(res.result_int(), c.status) << c.name << ": " << res.body();
        if (!c.body.empty()) EXPECT_EQ(res.body(), c.body) << c.name;
        if (c.target == "{ran}") EXPECT_EQ(std::filesystem::exists(home / ("ran-" + c.name)), c.status == 200) << c.name;
    }
}

// What a page's loads send to the server, as WebKitGTK 2.50, Chromium 156 and Firefox ESR 153
// really send them (recorded with a header recorder at 127.0.0.1:4875, from a page at
// http://localhost:3000/), each straight to the server and through a third party's 302 to it.
// The Referer is the page's origin (the default policy, strict-origin-when-cross-origin); "{page}"
// in Origin stands for it. Origin and Referer name the page in whose context the browser loads,
// never the party that chose the target: a third party's image, style sheet, font or frame on the
// page, its style sheet's CORS loads (mask-image, shape-outside, @font-face), the preload links on
// its answers (WebKit follows those on any subresource) and what the page sent to it that it
// redirected here all come with the page's Referer, the CORS ones with the page's Origin. Only
// what a page's own code makes is admitted: a fetch, XHR or socket with Origin, and a classic
// script load, whose code the page runs.
struct BrowserLoad {
    std::string name;
    std::optional<std::string> origin;  // "{page}" or "null"
    std::string mode;                   // Sec-Fetch-Mode; none when empty (with no Sec-Fetch-* at all)
    std::string dest;                   // Sec-Fetch-Dest
    bool admitted;                      // from a page of an allowed origin
};

std::vector<BrowserLoad> browser_loads() {
    return {
        {"image, all three, straight and redirected", {}, "no-cors", "image", false},
        {"style sheet, all three, straight and redirected", {}, "no-cors", "style", false},
        {"style sheet background, all three, straight and redirected", {}, "no-cors", "image", false},
        {"style sheet mask-image, -webkit-mask-image, mask and shape-outside, all three", "{page}", "cors", "image",
         false},
        {"font, WebKit, straight and redirected", {}, "no-cors", "font", false},
        {"font, Chromium and Firefox, straight", "{page}", "cors", "font", false},
        {"font, Chromium, redirected", "null", "cors", "font", false},
        {"XSLT import and include, Firefox", "{page}", "cors", "xslt", false},
        {"video, all three, straight and redirected", {}, "no-cors", "video", false},
        {"video with crossorigin", "{page}", "cors", "video", false},
        {"audio, all three, straight and redirected", {}, "no-cors", "audio", false},
        {"frame, all three, straight and redirected", {}, "navigate", "iframe", false},
        {"form posted into a frame, all three, or into an object, WebKit", "{page}", "navigate", "iframe", false},
        {"object and embed, WebKit, straight and redirected", {}, "navigate", "iframe", false},
        {"object, Chromium, straight and redirected", {}, "navigate", "object", false},
        {"embed, Chromium, straight and redirected", {}, "navigate", "embed", false},
        {"script, all three, straight and redirected", {}, "no-cors", "script", true},
        {"preload link as script, WebKit", {}, "no-cors", "script", true},
        {"module script and modulepreload, all three", "{page}", "cors", "script", false},
        {"preload link as style with crossorigin, WebKit", "{page}", "cors", "style", false},
        {"preload link as font with crossorigin, WebKit", "{page}", "cors", "font", false},
        {"fetch, all three, straight", "{page}", "cors", "empty", true},
        // No header tells it from the page's own fetch: the program's own views follow no preload link.
        {"preload link as fetch with crossorigin, WebKit", "{page}", "cors", "empty", true},
        {"fetch, Chromium, redirected", "null", "cors", "empty", false},
        {"fetch, WebKit, redirected", "null", "", "", false},
        {"no-cors fetch, with or without keepalive, both, straight and redirected", {}, "no-cors", "empty", false},
        {"beacon, both, redirected (a GET by then)", {}, "no-cors", "empty", false},
        {"preload as fetch, both, redirected", {}, "no-cors", "empty", false},
        {"prefetch, Chromium, redirected", {}, "no-cors", "empty", false},
        {"XHR, both, straight", "{page}", "cors", "empty", true},
        {"XHR, Chromium, redirected", "null", "cors", "empty", false},
        {"XHR, WebKit, redirected", "null", "", "", false},
        {"socket handshake, WebKit", "{page}", "websocket", "websocket", true},
        {"socket handshake, Firefox", "{page}", "websocket", "empty", true},
        // A browser that sends no fetch metadata at all tells nothing of the load: its Referer decides.
        {"any load, no fetch metadata", {}, "", "", true},
    };
}

// Each row from an allowed page, a foreign page and a page that sends no Referer, to the
// command route and a file route. A command that runs leaves "ran-<row>" in the home folder.
TEST(BrowserLoads, RunACommandOnlyWhenThePagesCodeChoseIt) {
    const TempDir home("tov-home");
    TovProcess tov({.env = {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home / "data").string()}}});
    ASSERT_TRUE(tov.wait_ready()) << tov.log();
    const std::string allowed = "http://localhost:3000";
    const std::string foreign = "https://evil.example";
    int row = 0;
    for (const BrowserLoad& load : browser_loads()) {
        for (const std::optional<std::string>& page : {std::optional(allowed), std::optional(foreign),
                                                       std::optional<std::string>()}) {
            Headers headers;
            if (load.origin) headers.emplace_back("Origin", *load.origin == "{page}" ? page.value_or(allowed) : *load.origin);
            if (page) headers.emplace_back("Referer", *page + "/");
            if (!load.mode.empty()) {
                headers.emplace_back("Sec-Fetch-Site", "cross-site");
                headers.emplace_back("Sec-Fetch-Mode", load.mode);
                headers.emplace_back("Sec-Fetch-Dest", load.dest);
            }
            if (headers.empty()) continue;  // a local program's request, not a browser's
            // Without a Referer, the page's Origin alone can name it.
            const bool admitted = page == allowed ? load.admitted : !page && load.admitted && load.origin == "{page}";
            const std::string who = load.name + ", from " + page.value_or("a page without Referer");
            const std::string name = std::to_string(++row);
            auto command = http_request("GET", test_support::command_target(name), headers);
            EXPECT_EQ(command.result_int(), admitted ? 200 : 403) << who << ": " << command.body();
            EXPECT_EQ(fs::exists(home / ("ran-" + name)), admitted) << who;
            auto file = http_request("GET", "/api/file", headers);
            EXPECT_EQ(file.result_int(), admitted ? 200 : 403) << who << ": " << file.body();
            // An allowed page's load is refused for its kind; a foreign page's, for its origin or its kind.
            if (!admitted && page == allowed && load.origin != "null")
                EXPECT_EQ(file.body(), "request refused: not a page's own request") << who;
            else if (!admitted)
                EXPECT_TRUE(file.body() == "request refused: origin not allowed" ||
                            file.body() == "request refused: not a page's own request")
                    << who << ": " << file.body();
        }
    }
}

// A local program registers the origin of the page it will show on "/ready?origin=".
TEST_F(HttpRouter, OriginRegisteredByALocalProgramStaysAdmitted) {
    const Headers from_app = {{"Origin", "https://app.example.com"}};
    const std::string target = "/ready?origin=https%3A%2F%2Fapp.example.com";
    ASSERT_EQ(http_request("GET", "/debug/ping", from_app).result_int(), 403);
    {
        // A page cannot register origins: the request carries an Origin header.
        WsClient page_attempt(target, {{"Origin", "http://localhost:5173"}});
        ASSERT_TRUE(page_attempt.connected());
        EXPECT_EQ(http_request("GET", "/debug/ping", from_app).result_int(), 403);
    }
    WsClient program(target);
    ASSERT_TRUE(program.connected());
    auto res = http_request("GET", "/debug/ping", from_app);
    EXPECT_EQ(res.result_int(), 200);
    EXPECT_EQ(header(res, "access-control-allow-origin"), "https://app.example.com");
    program.close();
    ASSERT_TRUE(tov_.log_contains("reason=client_closed"));
    EXPECT_EQ(http_request("GET", "/debug/ping", from_app).result_int(), 200);
}

}  // namespace
}  // namespace vantrel::testing
