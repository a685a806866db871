// Who may talk to the local server: the Host check against DNS rebinding, the browser origins
// (Origin, Referer, Sec-Fetch-*) that are let through and echoed for CORS, the loads that only a
// page's own code makes, and a browser's own document loads, which reach only the ping and the
// artifacts.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/beast/http/fields.hpp>
#include <gtest/gtest.h>

#include "subsystems/tov/server/http/request_guard.h"

namespace vantrel::tov {
namespace {

namespace http = boost::beast::http;

struct GuardCase {
    std::string_view name;
    std::optional<std::string_view> host;
    std::optional<std::string_view> origin;
    std::optional<std::string_view> referer;
    std::optional<std::string_view> fetch_site;
    bool allowed;
    std::optional<std::string_view> echoed = std::nullopt;  // the origin handed back when allowed
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

http::fields headers_of(const GuardCase& c) {
    http::fields headers;
    if (c.host) headers.set(http::field::host, *c.host);
    if (c.origin) headers.set(http::field::origin, *c.origin);
    if (c.referer) headers.set(http::field::referer, *c.referer);
    if (c.fetch_site) headers.set("Sec-Fetch-Site", *c.fetch_site);
    return headers;
}

// The route that runs shell commands: every request of the tables below is for it.
constexpr std::string_view kCommandRoute = "/api/pco";

class CheckRequest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(CheckRequest, AllowsOnlyLocalCallers) {
    const auto& c = GetParam();
    const AllowedOrigins origins;
    const auto decision = check_request(origins, headers_of(c), kCommandRoute);
    EXPECT_EQ(decision.allowed, c.allowed) << c.name;
    if (c.allowed) {
        EXPECT_EQ(decision.refusal, "") << c.name;
        EXPECT_EQ(decision.origin, c.echoed) << c.name;
    } else {
        EXPECT_NE(decision.refusal, "") << c.name;
        EXPECT_EQ(decision.origin, std::nullopt) << c.name;
    }
}

constexpr std::string_view kHost = "127.0.0.1:4875";

INSTANTIATE_TEST_SUITE_P(
    Headers, CheckRequest,
    ::testing::Values(
        GuardCase{"no host", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        GuardCase{"foreign host", "evil:4875", std::nullopt, std::nullopt, std::nullopt, false},
        GuardCase{"loopback host on another port", "127.0.0.1:80", std::nullopt, std::nullopt, std::nullopt, false},
        GuardCase{"host without port", "localhost", std::nullopt, std::nullopt, std::nullopt, false},
        GuardCase{"rebinding name", "localhost.evil:4875", std::nullopt, std::nullopt, std::nullopt, false},
        GuardCase{"local program", kHost, std::nullopt, std::nullopt, std::nullopt, true},
        GuardCase{"host in upper case", "LOCALHOST:4875", std::nullopt, std::nullopt, std::nullopt, true},
        GuardCase{"loopback origin", kHost, "http://127.0.0.1:1", std::nullopt, std::nullopt, true,
                  "http://127.0.0.1:1"},
        GuardCase{"dev server origin", "localhost:4875", "http://localhost:5173", std::nullopt, std::nullopt, true,
                  "http://localhost:5173"},
        GuardCase{"ipv6 loopback origin", kHost, "http://[::1]:9", std::nullopt, std::nullopt, true,
                  "http://[::1]:9"},
        GuardCase{"origin in upper case", kHost, "HTTP://LocalHost:5173", std::nullopt, std::nullopt, true,
                  "http://localhost:5173"},
        GuardCase{"app page", kHost, "vantrel-app://localhost", std::nullopt, std::nullopt, true,
                  "vantrel-app://localhost"},
        GuardCase{"app page referer", kHost, std::nullopt, "vantrel-app://localhost/index.html", std::nullopt, true,
                  "vantrel-app://localhost"},
        // Pages of installed packages are foreign, whichever host and however they name it.
        GuardCase{"package page", kHost, "vantrel-ui://localhost", std::nullopt, std::nullopt, false},
        GuardCase{"package page on its own host", kHost, "vantrel-ui://acme.notes", std::nullopt, std::nullopt,
                  false},
        GuardCase{"package page referer", kHost, std::nullopt, "vantrel-ui://acme.notes/acme.notes/view.html",
                  "cross-site", false},
        GuardCase{"package page referer alone", kHost, std::nullopt, "vantrel-ui://localhost/acme/view.html",
                  std::nullopt, false},
        GuardCase{"local file page", kHost, "asset://localhost", std::nullopt, std::nullopt, false},
        GuardCase{"local file page referer", kHost, std::nullopt, "asset://acme.notes/%2Fhome%2Fa.html",
                  std::nullopt, false},
        GuardCase{"package scheme in upper case", kHost, "VANTREL-UI://localhost", std::nullopt, std::nullopt, false},
        GuardCase{"foreign origin", kHost, "https://evil.example", std::nullopt, std::nullopt, false},
        GuardCase{"loopback name as a subdomain", kHost, "http://localhost.evil.example", std::nullopt, std::nullopt,
                  false},
        GuardCase{"loopback name as user info", kHost, "http://localhost@evil.example", std::nullopt, std::nullopt,
                  false},
        GuardCase{"opaque origin", kHost, "null", std::nullopt, std::nullopt, false},
        GuardCase{"other scheme", kHost, "ftp://localhost", std::nullopt, std::nullopt, false},
        GuardCase{"foreign origin on a foreign host", "evil:4875", "http://localhost:1", std::nullopt, std::nullopt,
                  false},
        GuardCase{"loopback referer", kHost, std::nullopt, "http://localhost:3000/x", std::nullopt, true,
                  "http://localhost:3000"},
        GuardCase{"foreign referer", kHost, std::nullopt, "https://evil.example/page", std::nullopt, false},
        GuardCase{"origin decides over referer", kHost, "https://evil.example", "http://localhost:3000/x",
                  std::nullopt, false},
        GuardCase{"cross-site fetch without origin", kHost, std::nullopt, std::nullopt, "cross-site", false},
        // The server's own origin: on this route, as good as foreign.
        GuardCase{"same-origin fetch without origin", kHost, std::nullopt, std::nullopt, "same-origin", false},
        GuardCase{"user navigation", kHost, std::nullopt, std::nullopt, "none", false},
        // Fetch metadata that does not say what the load is for names no load of a page's code.
        GuardCase{"fetch metadata without a destination", kHost, "http://localhost:5173", std::nullopt,
                  "cross-site", false}));

// A browser's own document load (WebKit sends Sec-Fetch-Site "none" and Sec-Fetch-Mode
// "navigate" for a window opened at the server) is refused on every route but the ping and an
// artifact, from whatever page it came; requests that are no document load are judged as before.
struct DocumentLoad {
    std::string_view name;
    std::string_view path;
    std::optional<std::string_view> fetch_site;
    std::optional<std::string_view> fetch_mode;
    std::optional<std::string_view> origin;
    bool allowed;
    std::optional<std::string_view> fetch_dest = std::nullopt;
    std::string_view refusal = kNotPageRequestRefused;
};

void PrintTo(const DocumentLoad& c, std::ostream* os) { *os << c.name; }

class DocumentLoads : public ::testing::TestWithParam<DocumentLoad> {};

TEST_P(DocumentLoads, ReachOnlyThePingAndArtifacts) {
    const auto& c = GetParam();
    http::fields headers;
    headers.set(http::field::host, kHost);
    if (c.fetch_site) headers.set("Sec-Fetch-Site", *c.fetch_site);
    if (c.fetch_mode) headers.set("Sec-Fetch-Mode", *c.fetch_mode);
    if (c.fetch_dest) headers.set("Sec-Fetch-Dest", *c.fetch_dest);
    if (c.origin) headers.set(http::field::origin, *c.origin);
    const AllowedOrigins origins;
    const auto decision = check_request(origins, headers, c.path);
    EXPECT_EQ(decision.allowed, c.allowed);
    if (!c.allowed) EXPECT_EQ(decision.refusal, c.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, DocumentLoads,
    ::testing::Values(
        DocumentLoad{"window opened at a command", "/api/pco", "none", "navigate", std::nullopt, false},
        DocumentLoad{"typed address", "/api/pco", "none", std::nullopt, std::nullopt, false},
        DocumentLoad{"navigation without a site", "/api/pco", std::nullopt, "navigate", std::nullopt, false},
        DocumentLoad{"navigation in upper case", "/api/pco", "NONE", "NAVIGATE", std::nullopt, false},
        DocumentLoad{"navigation from an allowed page", "/api/pco", "same-site", "navigate", "http://localhost:5173",
                     false},
        DocumentLoad{"navigation to a file route", "/api/ifs/file", "none", "navigate", std::nullopt, false},
        DocumentLoad{"navigation to a socket route", "/ready", "none", "navigate", std::nullopt, false},
        DocumentLoad{"navigation to no route", "/nowhere", "none", "navigate", std::nullopt, false},
        DocumentLoad{"ping", "/debug/ping", "none", "navigate", std::nullopt, true},
        DocumentLoad{"artifact", "/api/artifacts/chart.png", "none", "navigate", std::nullopt, true},
        DocumentLoad{"artifact with an escaped slash", "/api/artifacts/a%2Fb.txt", "none", "navigate", std::nullopt,
                     true},
        DocumentLoad{"artifact without a name", "/api/artifacts/", "none", "navigate", std::nullopt, false},
        DocumentLoad{"below an artifact", "/api/artifacts/a/b", "none", "navigate", std::nullopt, false},
        DocumentLoad{"ping with a trailing slash", "/debug/ping/", "none", "navigate", std::nullopt, false},
        DocumentLoad{"local program", "/api/pco", std::nullopt, std::nullopt, std::nullopt, true},
        DocumentLoad{"fetch from an allowed page", "/api/pco", "same-site", "cors", "http://localhost:5173", true,
                     "empty"},
        DocumentLoad{"same-origin fetch", "/api/pco", "same-origin", "cors", "http://127.0.0.1:4875", false, "empty",
                     kOriginRefused},
        DocumentLoad{"same-origin fetch of an artifact", "/api/artifacts/a.png", "same-origin", "cors",
                     "http://127.0.0.1:4875", true, "empty"},
        DocumentLoad{"socket from the program's page", "/ws", "cross-site", "websocket", "vantrel-app://localhost",
                     true, "websocket"}));

// The server's own origin names an artifact page, which nobody vouches for: it reaches the ping
// and the artifacts, and nothing else, in Origin or as a Referer, in whichever form.
TEST(ServersOwnOrigin, ReachesOnlyThePingAndArtifacts) {
    const AllowedOrigins origins;
    const std::vector<std::pair<std::string_view, std::string_view>> names = {
        {"Origin", "http://127.0.0.1:4875"},
        {"Origin", "http://localhost:4875"},
        {"Origin", "HTTP://LocalHost:4875"},
        {"Referer", "http://127.0.0.1:4875/api/artifacts/x.html"},
        {"Referer", "http://localhost:4875/"},
        {"Referer", "http://127.0.0.1:4875/api/artifacts/x.html?a#b"},
    };
    for (const auto& [header, value] : names) {
        for (const std::optional<std::string_view> site : {std::optional<std::string_view>("cross-site"),
                                                           std::optional<std::string_view>("same-origin"),
                                                           std::optional<std::string_view>()}) {
            http::fields headers;
            headers.set(http::field::host, kHost);
            headers.set(header, value);
            if (site) headers.set("Sec-Fetch-Site", *site);
            const std::string who = std::string(header) + ": " + std::string(value) + ", site " + std::string(site.value_or("-"));
            for (const std::string_view path : {"/api/pco", "/api/file", "/api/ifs/file", "/api/call", "/ws", "/agent",
                                                "/mcp", "/ready", "/nowhere"}) {
                const auto decision = check_request(origins, headers, path);
                EXPECT_FALSE(decision.allowed) << who << ' ' << path;
                EXPECT_EQ(decision.refusal, kOriginRefused) << who << ' ' << path;
            }
            for (const std::string_view path : {"/debug/ping", "/api/artifacts/y.png"})
                EXPECT_TRUE(check_request(origins, headers, path).allowed) << who << ' ' << path;
        }
    }
    // Loopback origins on other ports are the developer's own servers.
    http::fields other_port;
    other_port.set(http::field::host, kHost);
    other_port.set(http::field::origin, "http://127.0.0.1:4876");
    EXPECT_TRUE(check_request(origins, other_port, "/api/pco").allowed);
}

// On a command or file route, a browser request is admitted only as what a page's own code
// makes: a fetch, XHR, EventSource or WebSocket with Origin, or a classic script load. Origin and
// Referer name the page in whose context the browser loads, not the party that chose the target:
// a third party's image, style sheet or font on an allowed page, its style sheet's CORS loads and
// its preload links reach the server with the page's Referer, and the CORS ones with its Origin.
// The rows the three engines really send are in the end-to-end table of the server.
struct PageLoad {
    std::optional<std::string_view> dest;  // Sec-Fetch-Dest
    std::optional<std::string_view> mode;  // Sec-Fetch-Mode; with either, Sec-Fetch-Site too
    bool with_origin;                      // else the page is named by its Referer alone
    bool allowed;
};

void PrintTo(const PageLoad& c, std::ostream* os) {
    *os << c.dest.value_or("no dest") << '/' << c.mode.value_or("no mode") << (c.with_origin ? " with" : " without")
        << " Origin";
}

class PageLoads : public ::testing::TestWithParam<PageLoad> {};

TEST_P(PageLoads, ReachACommandOnlyWhenThePagesCodeMadeThem) {
    const auto& c = GetParam();
    const AllowedOrigins origins;
    http::fields headers;
    headers.set(http::field::host, kHost);
    headers.set(http::field::referer, "http://localhost:3000/page");
    if (c.with_origin) headers.set(http::field::origin, "http://localhost:3000");
    if (c.dest || c.mode) headers.set("Sec-Fetch-Site", "cross-site");
    if (c.dest) headers.set("Sec-Fetch-Dest", *c.dest);
    if (c.mode) headers.set("Sec-Fetch-Mode", *c.mode);
    for (const std::string_view path : {"/api/pco", "/api/file", "/ws"}) {
        const auto decision = check_request(origins, headers, path);
        EXPECT_EQ(decision.allowed, c.allowed) << path;
        if (!c.allowed) EXPECT_EQ(decision.refusal, kNotPageRequestRefused) << path;
    }
    // Any page of an allowed origin may show an artifact or ask the ping.
    EXPECT_TRUE(check_request(origins, headers, "/api/artifacts/chart.png").allowed);
    EXPECT_TRUE(check_request(origins, headers, "/debug/ping").allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Loads, PageLoads,
    ::testing::Values(
        // What a page's own code makes.
        PageLoad{"empty", "cors", true, true}, PageLoad{"empty", "no-cors", true, true},
        PageLoad{"websocket", "websocket", true, true}, PageLoad{"empty", "websocket", true, true},
        PageLoad{"script", "no-cors", false, true}, PageLoad{"script", "no-cors", true, true},
        PageLoad{"SCRIPT", "NO-CORS", false, true},
        // Without fetch metadata nothing tells the load: the page's origin decides.
        PageLoad{std::nullopt, std::nullopt, true, true}, PageLoad{std::nullopt, std::nullopt, false, true},
        // A beacon, no-cors fetch, preload or prefetch, and a socket, without Origin.
        PageLoad{"empty", "no-cors", false, false}, PageLoad{"empty", "cors", false, false},
        PageLoad{"websocket", "websocket", false, false},
        // Module scripts and modulepreload are CORS loads with the page's Origin.
        PageLoad{"script", "cors", true, false}, PageLoad{"script", "cors", false, false},
        PageLoad{"script", std::nullopt, false, false}, PageLoad{"script", "navigate", false, false},
        // A third party's style sheet's CORS loads, and everything else a page only carries.
        PageLoad{"image", "cors", true, false}, PageLoad{"font", "cors", true, false},
        PageLoad{"style", "cors", true, false}, PageLoad{"xslt", "cors", true, false},
        PageLoad{"image", "no-cors", false, false}, PageLoad{"style", "no-cors", false, false},
        PageLoad{"font", "no-cors", false, false}, PageLoad{"video", "no-cors", true, false},
        PageLoad{"audio", "no-cors", true, false}, PageLoad{"track", "cors", true, false},
        PageLoad{"iframe", "navigate", true, false}, PageLoad{"frame", "navigate", true, false},
        PageLoad{"object", "navigate", true, false}, PageLoad{"embed", "navigate", true, false},
        PageLoad{"report", "cors", true, false}, PageLoad{"manifest", "cors", true, false},
        PageLoad{"worker", "same-origin", true, false}, PageLoad{"sharedworker", "same-origin", true, false},
        PageLoad{"serviceworker", "same-origin", true, false}, PageLoad{"document", "cors", true, false},
        PageLoad{"scripts", "no-cors", false, false}, PageLoad{"", "cors", true, false},
        // Fetch metadata that does not name the destination.
        PageLoad{std::nullopt, "cors", true, false}, PageLoad{std::nullopt, "no-cors", false, false}));

// A media framework in a web process follows what a media file names (a QuickTime reference
// movie's "icy://", "icyx://" or "rtsph://127.0.0.1:4875/...") with connections of its own,
// which carry no browser header. The requests as GStreamer's HTTP source and its RTSP-over-HTTP
// tunnel send them reach only the ping and the artifacts; a program's request with none of their
// marks, as curl sends it, still passes.
TEST(MediaFrameworkRequests, ReachOnlyThePingAndArtifacts) {
    using Headers = std::vector<std::pair<std::string_view, std::string_view>>;
    const std::vector<std::pair<std::string_view, Headers>> framework = {
        {"souphttpsrc",
         {{"User-Agent", "GStreamer souphttpsrc 1.22.0 libsoup/3.2.3"}, {"icy-metadata", "1"},
          {"Accept-Encoding", "identity"}, {"Connection", "Keep-Alive"}}},
        {"rtsp tunnel",
         {{"x-sessioncookie", "e5b1a9c2d0f3"}, {"Accept", "application/x-rtsp-tunnelled"},
          {"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}, {"Date", "Thu, 17 Dec 2026 10:00:00 GMT"}}},
        // Each mark alone.
        {"user agent", {{"User-Agent", "gstreamer souphttpsrc"}}},
        {"icy metadata", {{"Icy-MetaData", "1"}}},
        {"session cookie", {{"X-SessionCookie", "1"}}},
        {"tunnel accept", {{"Accept", "Application/X-RTSP-Tunnelled"}}},
    };
    const AllowedOrigins origins;
    for (const auto& [name, marks] : framework) {
        http::fields headers;
        headers.set(http::field::host, kHost);
        for (const auto& [field, value] : marks) headers.set(field, value);
        for (const std::string_view path : {"/api/pco", "/api/file", "/api/ifs/file", "/ws", "/ready", "/nowhere"}) {
            const auto decision = check_request(origins, headers, path);
            EXPECT_FALSE(decision.allowed) << name << ' ' << path;
            EXPECT_EQ(decision.refusal, kMediaFrameworkRefused) << name << ' ' << path;
        }
        for (const std::string_view path : {"/debug/ping", "/api/artifacts/clip.mov"})
            EXPECT_TRUE(check_request(origins, headers, path).allowed) << name << ' ' << path;
    }
    http::fields curl;
    curl.set(http::field::host, kHost);
    curl.set(http::field::user_agent, "curl/7.88.1");
    curl.set(http::field::accept, "*/*");
    EXPECT_TRUE(check_request(origins, curl, "/api/pco").allowed);
}

TEST(BrowserRequests, AreToldFromPrograms) {
    const AllowedOrigins origins;
    GuardCase program{"", kHost, std::nullopt, std::nullopt, std::nullopt, true};
    EXPECT_FALSE(check_request(origins, headers_of(program), kCommandRoute).from_browser);
    GuardCase page{"", kHost, "http://localhost:5173", std::nullopt, std::nullopt, true};
    EXPECT_TRUE(check_request(origins, headers_of(page), kCommandRoute).from_browser);
    GuardCase navigation{"", kHost, std::nullopt, std::nullopt, "none", true};
    EXPECT_TRUE(check_request(origins, headers_of(navigation), "/debug/ping").from_browser);
    EXPECT_TRUE(check_request(origins, headers_of(navigation), kCommandRoute).from_browser);
}

TEST(RegisteredOrigins, AreAllowedOnceRegistered) {
    // Registrations last for the life of the set: a fresh set for each run.
    AllowedOrigins origins;
    const std::string suffix;
    const std::string origin = "https://app" + suffix + ".example.com";
    GuardCase page{"", kHost, origin, std::nullopt, std::nullopt, true};
    EXPECT_FALSE(check_request(origins, headers_of(page), kCommandRoute).allowed);

    EXPECT_TRUE(origins.add("https://App" + suffix + ".Example.com"));
    const auto decision = check_request(origins, headers_of(page), kCommandRoute);
    EXPECT_TRUE(decision.allowed);
    EXPECT_EQ(decision.origin, origin);
    // The port is part of the origin.
    const std::string other = origin + ":8443";
    GuardCase other_port{"", kHost, other, std::nullopt, std::nullopt, false};
    EXPECT_FALSE(check_request(origins, headers_of(other_port), kCommandRoute).allowed);

    EXPECT_FALSE(origins.add("ftp://x"));
    EXPECT_FALSE(origins.add("vantrel-ui://x"));
    EXPECT_FALSE(origins.add("vantrel-app://localhost"));
    EXPECT_FALSE(origins.add("asset://localhost"));
    EXPECT_FALSE(origins.add("not an origin"));
    EXPECT_FALSE(origins.add(origin + "/path"));
    EXPECT_FALSE(origins.add(""));
}

TEST(NormalizeOrigin, KeepsSchemeHostAndPortInLowerCase) {
    EXPECT_EQ(normalize_origin("HTTPS://App.Example.com:8443"), "https://app.example.com:8443");
    EXPECT_EQ(normalize_origin(" http://localhost:1 "), "http://localhost:1");
    EXPECT_EQ(normalize_origin("Vantrel-App://LocalHost"), "vantrel-app://localhost");
    EXPECT_EQ(normalize_origin("vantrel-ui://app"), std::nullopt);
    EXPECT_EQ(normalize_origin("asset://localhost"), std::nullopt);
    EXPECT_EQ(normalize_origin("http://[::1]"), "http://[::1]");
    EXPECT_EQ(normalize_origin("http:///path"), std::nullopt);
    EXPECT_EQ(normalize_origin("file:///etc/passwd"), std::nullopt);
    EXPECT_EQ(normalize_origin("null"), std::nullopt);
    // A Referer is a URL: its origin is what stands before the path, query or fragment.
    EXPECT_EQ(referer_origin("HTTPS://App.Example.com:8443/a/b?q"), "https://app.example.com:8443");
    EXPECT_EQ(referer_origin("http://localhost:3000?x#y"), "http://localhost:3000");
    EXPECT_EQ(referer_origin("vantrel-app://localhost/index.html"), "vantrel-app://localhost");
    EXPECT_EQ(referer_origin("vantrel-ui://app/index.html"), std::nullopt);
}

// Texts that are no origin at all (never allowed, never registered), and origins whose host
// only resembles a loopback host (allowed only if listed or registered, like any other).
struct HostileOrigin {
    std::string_view text;
    bool is_origin;
    bool loopback_url = false;  // a loopback origin and a path, query or fragment: a fine Referer
};

void PrintTo(const HostileOrigin& c, std::ostream* os) { *os << c.text; }

class HostileOrigins : public ::testing::TestWithParam<HostileOrigin> {};

TEST_P(HostileOrigins, AreNeitherLoopbackNorRegistered) {
    const auto& c = GetParam();
    AllowedOrigins origins;
    const std::string text(c.text);
    GuardCase as_origin{"", kHost, c.text, std::nullopt, std::nullopt, false};
    EXPECT_FALSE(check_request(origins, headers_of(as_origin), kCommandRoute).allowed);
    const std::string url = text + "/page";
    GuardCase as_referer{"", kHost, std::nullopt, url, std::nullopt, false};
    EXPECT_EQ(check_request(origins, headers_of(as_referer), kCommandRoute).allowed, c.loopback_url);
    EXPECT_FALSE(origins.allows(text));
    EXPECT_EQ(normalize_origin(text).has_value(), c.is_origin);
    if (!c.is_origin) EXPECT_FALSE(origins.add(text));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HostileOrigins,
    ::testing::Values(
        // trailing labels
        HostileOrigin{"http://127.0.0.1.evil.example", true}, HostileOrigin{"http://localhost.evil.example", true},
        HostileOrigin{"http://127.0.0.1.evil.example:4875", true}, HostileOrigin{"https://LOCALHOST.Evil.Example", true},
        HostileOrigin{"http://127.0.0.1.", false}, HostileOrigin{"http://localhost.", false},
        // other names for loopback that are not the three exact forms
        HostileOrigin{"http://127.0.0.1x", true}, HostileOrigin{"http://localhostx", true},
        HostileOrigin{"http://[::1]x", false}, HostileOrigin{"http://[::1].evil.example", false},
        // user info
        HostileOrigin{"http://localhost@evil.example", false}, HostileOrigin{"http://evil.example@127.0.0.1", false},
        HostileOrigin{"http://127.0.0.1:80@evil.example", false},
        // percent escapes and other bytes in the host
        HostileOrigin{"http://127.0.0.1%2eevil.example", false}, HostileOrigin{"http://127%2e0%2e0%2e1", false},
        HostileOrigin{"http://127.0.0.1\\.evil.example", false}, HostileOrigin{"http://127.0.0.1 .evil.example", false},
        HostileOrigin{"http://127.0.0.1\t.evil.example", false},
        // paths, queries, fragments and extra ports after the origin
        HostileOrigin{"http://127.0.0.1/", false, true}, HostileOrigin{"http://127.0.0.1?x", false, true},
        HostileOrigin{"http://127.0.0.1#x", false, true}, HostileOrigin{"http://127.0.0.1:1:2", false},
        HostileOrigin{"http://127.0.0.1:", false}, HostileOrigin{"http://127.0.0.1:99999", false},
        HostileOrigin{"http://127.0.0.1:8a", false}, HostileOrigin{"http://[::1]:1:2", false},
        // IPv6 forms
        HostileOrigin{"http://[::1", false}, HostileOrigin{"http://::1", false}, HostileOrigin{"http://[evil]", false},
        // no authority, or another scheme
        HostileOrigin{"http:127.0.0.1", false}, HostileOrigin{"http:/127.0.0.1", false},
        HostileOrigin{"ws://127.0.0.1", false}, HostileOrigin{"://127.0.0.1", false}));

}  // namespace
}  // namespace vantrel::tov
