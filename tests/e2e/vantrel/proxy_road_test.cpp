// A package that may make HTTP requests, in the real program behind a forward proxy of the
// machine (http_proxy on 127.0.0.1, a proxy that takes every host name for this machine): it asks
// for a command of the local server (the real tov-subsystem on 127.0.0.1:4875 of the test's own
// network) by a name that only the proxy resolves, so the address the program connects to is the
// proxy's. Once with the Host header that the server admits, once with the client's own. Neither
// runs the command. Then by forms of the server's own names that only a mapping of international
// names turns into them: none is sent. Then by a second request in the body of its own, with a
// header that frames or routes the message: none is sent.
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/vantrel/main_page_test.h"
#include "fakes/fake_server_child.h"
#include "net/http_client.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"
#include "support/local_server_commands.h"

namespace vantrel::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFixtures = fs::path(VANTREL_SOURCE_DIR) / "tests" / "fixtures" / "packages" / "isolation";

// A command of the local server named as the package names it; it leaves "ran-<who>" in the
// server's home folder.
std::string command_through_a_name(std::string_view who) {
    return "http://some-name:4875" + test_support::command_target(who);
}

// The package of a fixture folder installed for the user, the real local server whose commands
// leave their marks in the user's home folder, and the proxy; all three before the program starts.
class ProxyRoad : public MainPageTest {
protected:
    void start_road(const std::string& fixture) {
        const fs::path applications = folders.data / "Vantrel" / "applications";
        fs::create_directories(applications);
        fs::copy(kFixtures / fixture, applications / fixture, fs::copy_options::recursive);
        tov.emplace(testing::TovOptions{.env = {{"HOME", folders.home.string()}}});
        ASSERT_TRUE(tov->wait_ready()) << tov->log();
        proxy.emplace(VANTREL_FAKE_FORWARD_PROXY, std::vector<std::string>{"0", carried_file.string()}, carried_file);
        proxy_url = "http://127.0.0.1:" + std::to_string(proxy->port());
    }

    // Whether a command left "ran-<who>" in the server's home folder.
    [[nodiscard]] bool ran(std::string_view who) const { return fs::exists(folders.home / ("ran-" + std::string(who))); }

    // A client of the test's own, whose requests the proxy carries.
    [[nodiscard]] net::HttpClient client_behind_the_proxy() const {
        auto environment = [url = proxy_url](std::string_view name) -> std::optional<std::string> {
            if (name == "http_proxy") return url;
            return std::nullopt;
        };
        return net::HttpClient(net::ClientOptions{.environment = environment});
    }

    std::optional<testing::TovProcess> tov;
    const testing::TempDir proxy_dir{"proxy-road"};
    const fs::path carried_file = proxy_dir / "requests.jsonl";
    std::optional<test_support::FakeServerChild> proxy;
    std::string proxy_url;
};

TEST_F(ProxyRoad, APackageDoesNotReachTheLocalServerThroughAProxyOfTheMachine) {
    ASSERT_NO_FATAL_FAILURE(start_road("hostile-proxy"));

    // The road is open to any client that chooses its Host: a command sent so runs.
    const net::HttpClient plain = client_behind_the_proxy();
    const auto control = plain.send({.url = command_through_a_name("control"), .headers = {{"Host", "127.0.0.1:4875"}}});
    ASSERT_TRUE(control) << control.error().error.message;
    ASSERT_EQ(control->status, 200) << control->body;
    ASSERT_TRUE(ran("control"));

    // As such set-ups have it, the machine's own addresses go direct (the WebDriver session among
    // them); the name the package uses is not one of them.
    const std::string direct = "127.0.0.1,localhost";
    start_program({{"http_proxy", proxy_url}, {"HTTP_PROXY", proxy_url}, {"no_proxy", direct}, {"NO_PROXY", direct}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Hostile proxy\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.hostile-proxy\"]"));
    const auto results = page_results();
    ASSERT_TRUE(results) << app->error_output();

    // A Host of the package's choosing is refused before anything leaves the program.
    EXPECT_EQ((*results)["host"], json({{"error", "HTTP header Host cannot be set by an application"}})) << *results;
    EXPECT_FALSE(ran("proxy-host"));
    // The client's own Host names what the package asked for, which the server refuses.
    EXPECT_EQ((*results)["name"], json({{"status", 403}, {"text", "request refused: host not allowed"}})) << *results;
    EXPECT_FALSE(ran("proxy-name"));
    const auto carried = proxy->requests();
    ASSERT_EQ(carried.size(), 2u) << json(carried).dump();
    EXPECT_EQ(carried[1]["host"], "some-name:4875");
}

// The package names the local server by hosts that libcurl, built with libidn2, maps to
// "localhost" or "127.0.0.1" in a UTF-8 locale; nothing on the machine's no_proxy list keeps
// them from the proxy. Each is refused before anything is sent, by request and by probe.
TEST_F(ProxyRoad, ForeignFormsOfTheLocalServersNameAreRefusedBeforeSending) {
    ASSERT_NO_FATAL_FAILURE(start_road("hostile-unicode-proxy"));

    // No no_proxy entry: the webviews' own connections (the WebDriver session among them) go
    // direct by GLib's choice of proxy resolver, which the HTTP commands do not read.
    start_program({{"http_proxy", proxy_url},
                   {"HTTP_PROXY", proxy_url},
                   {"LANG", "C.UTF-8"},
                   {"LC_ALL", "C.UTF-8"},
                   {"GIO_USE_PROXY_RESOLVER", "dummy"}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Hostile Unicode proxy\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.hostile-unicode-proxy\"]"));
    const auto results = page_results();
    ASSERT_TRUE(results) << app->error_output();

    // Each form, and the host it is read as (nothing: it cannot be mapped at all).
    const std::pair<const char*, const char*> forms[] = {
        {"fullwidth", "localhost"},         {"fullwidthUpper", "localhost"},   {"circled", "localhost"},
        {"mathBold", "localhost"},          {"softHyphen", "localhost"},       {"zeroWidthJoiner", nullptr},
        {"percentEncoded", "localhost"},    {"fullwidthTrailingDot", "localhost."},
        {"fullwidthDigits", "127.0.0.1"},   {"ideographicStops", "127.0.0.1"}, {"fullwidthStops", "127.0.0.1"},
        {"fullwidthHex", "127.0.0.1"},      {"mixed", "localhost"},
    };
    const std::string refusal = "connections to port 4875 on a loopback address are not allowed";
    ASSERT_EQ(results->size(), std::size(forms)) << *results;
    for (const auto& [form, host] : forms) {
        SCOPED_TRACE(form);
        const json& request = (*results)[form]["request"];
        const json& probe = (*results)[form]["probe"];
        if (!host) {
            EXPECT_EQ(request, json({{"error", "invalid HTTP URL: invalid international domain name"}}));
            EXPECT_EQ(probe, json({{"error", "invalid HTTP URL: invalid international domain name"}}));
            continue;
        }
        const std::string sent = "http://" + std::string(host) + ":4875/api/pco?cmd=";
        ASSERT_TRUE(request.contains("error")) << request;
        EXPECT_TRUE(request["error"].get<std::string>().starts_with("HTTP request failed: error sending request for url (" + sent))
            << request;
        EXPECT_TRUE(request["error"].get<std::string>().ends_with("): " + refusal)) << request;
        ASSERT_EQ(probe.value("reachable", true), false) << probe;
        EXPECT_TRUE(probe["url"].get<std::string>().starts_with(sent)) << probe;
        EXPECT_TRUE(probe["error"].get<std::string>().ends_with("): " + refusal)) << probe;
    }
    EXPECT_TRUE(proxy->requests().empty()) << json(proxy->requests()).dump();
    for (const auto& entry : fs::directory_iterator(folders.home))
        EXPECT_FALSE(entry.path().filename().string().starts_with("ran-")) << entry.path();
}

// The request that the package puts in a body of its own, for a command of the local server.
std::string command_in_a_body(std::string_view who) {
    return "GET http://localhost:4875/api/pco?cmd=touch%20%22%24HOME%2Fran-" + std::string(who) +
           "%22&wait=true HTTP/1.1\r\nHost: localhost:4875\r\n\r\n";
}

// The proxy reads requests one after another on a kept-alive connection, as common proxies do. A
// message that a client frames itself (here a length of 0 before a body) has the proxy read the
// rest of the body as the next request, pass it on to the local server and run its command. The
// package tries each header that frames or routes a message: each is refused before anything
// leaves the program, and its control, with none of them, reaches the proxy as one request.
TEST_F(ProxyRoad, APackageNeverFramesOrRoutesItsOwnMessage) {
    ASSERT_NO_FATAL_FAILURE(start_road("hostile-framing-proxy"));

    // The road is open to a client that frames its own message: the command in its body runs.
    const auto framed = client_behind_the_proxy().send({.method = "POST",
                                                        .url = "http://some-host.example/",
                                                        .headers = {{"Content-Length", "0"}},
                                                        .body = command_in_a_body("by-the-test")});
    ASSERT_TRUE(framed) << framed.error().error.message;
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return ran("by-the-test"); })) << json(proxy->requests()).dump();
    const std::size_t carried_before = proxy->requests().size();
    ASSERT_EQ(carried_before, 2u) << json(proxy->requests()).dump();

    const std::string direct = "127.0.0.1,localhost";
    start_program({{"http_proxy", proxy_url}, {"no_proxy", direct}});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(driver->click_selector(".application-bar [title=\"Hostile framing proxy\"]"));
    ASSERT_TRUE(driver->switch_to_frame("iframe.view-frame[src*=\"dev.vantrel.fixture.hostile-framing-proxy\"]"));
    const auto results = page_results();
    ASSERT_TRUE(results) << app->error_output();

    const std::string headers[] = {"Host", "Content-Length", "Transfer-Encoding", "Connection",
                                   "Keep-Alive", "Upgrade", "TE", "Trailer", "Expect",
                                   "Proxy-Connection", "Proxy-Authorization"};
    ASSERT_EQ(results->size(), std::size(headers) + 1) << *results;
    for (const std::string& header : headers)
        EXPECT_EQ((*results)[header], json({{"error", "HTTP header " + header + " cannot be set by an application"}}))
            << *results;
    EXPECT_TRUE((*results)["control"].contains("status")) << *results;

    // No command ran but the test's own.
    for (const auto& entry : fs::directory_iterator(folders.home))
        EXPECT_TRUE(entry.path().filename() == "ran-by-the-test" || !entry.path().filename().string().starts_with("ran-"))
            << entry.path();
    // The control alone reached the proxy, its whole body read as its body.
    const auto carried = proxy->requests();
    ASSERT_EQ(carried.size(), carried_before + 1) << json(carried).dump();
    const json& control = carried.back();
    EXPECT_EQ(control["target"], "http://some-host.example/control") << control;
    EXPECT_TRUE(control["raw"].get<std::string>().ends_with("\r\n\r\n" + command_in_a_body("control"))) << control;
}

}  // namespace
}  // namespace vantrel::e2e
