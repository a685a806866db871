// WebKitWebDriver drives the real page of a shell application started with --automation.
#include <gtest/gtest.h>

#include <csignal>

#include <nlohmann/json.hpp>

#include "net/http_client.h"
#include "runtime/spawn/spawn.h"
#include "support/event_wait.h"
#include "support/free_port.h"

namespace vantrel::shell {
namespace {

using nlohmann::json;

using test_support::kEventLimit;
using test_support::poll_until;
using testing::free_loopback_port;

class WebDriver {
public:
    explicit WebDriver(int port) : base_("http://127.0.0.1:" + std::to_string(port)) {}

    std::optional<json> call(const std::string& method, const std::string& path, std::optional<json> body = {}) const {
        net::Request request;
        request.method = method;
        request.url = base_ + path;
        if (body) {
            request.body = body->dump();
            request.headers.push_back({"Content-Type", "application/json"});
        }
        auto response = client_.send(request);
        if (!response) return std::nullopt;
        return json::parse(response->body, nullptr, false);
    }

private:
    static net::ClientOptions options() {
        net::ClientOptions options;
        options.environment = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
        // Longer than the session's own script limit (its default), so that the driver reports a
        // script that never ends rather than this client cutting it off.
        options.total_timeout = 2 * kEventLimit;
        return options;
    }
    std::string base_;
    net::HttpClient client_{options()};
};

TEST(ShellAutomation, WebDriverReadsTheRealPageThroughItsInterface) {
    const int port = free_loopback_port();
    ASSERT_NE(port, 0);
    process::SpawnSpec spec;
    spec.program = "WebKitWebDriver";
    spec.args = {"--port=" + std::to_string(port)};
    spec.err = process::Stdio::null;
    auto driver_process = process::spawn(spec);
    if (!driver_process) GTEST_SKIP() << "WebKitWebDriver: " << driver_process.error().message;
    // The driver goes with the test, however the test ends.
    struct StopDriver {
        process::Child& child;
        ~StopDriver() {
            (void)child.kill(SIGTERM);
            (void)child.wait();
        }
    } stop_driver{*driver_process};

    WebDriver driver(port);
    // Polled until it listens, the way a client waits for a server to come up.
    ASSERT_TRUE(poll_until(kEventLimit, [&] { return driver.call("GET", "/status").has_value(); }));

    const json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions", {{"binary", VANTREL_AUTOMATION_PROBE}, {"args", {"--automation"}}}}}}}}};
    auto session = driver.call("POST", "/session", capabilities);
    ASSERT_TRUE(session && session->contains("value")) << (session ? session->dump() : "no answer");
    ASSERT_TRUE((*session)["value"].contains("sessionId")) << session->dump();
    const std::string id = (*session)["value"]["sessionId"];

    // The page may still be loading: ask until it has rendered its answer.
    std::string state;
    poll_until(kEventLimit, [&] {
        auto result = driver.call("POST", "/session/" + id + "/execute/async",
                                  json{{"script",
                                        "const done = arguments[0];"
                                        "const read = () => { const t = document.getElementById('state');"
                                        "  if (t && t.textContent !== 'waiting') done(t.textContent);"
                                        "  else setTimeout(read, 20); };"
                                        "read();"},
                                       {"args", json::array()}});
        if (!result || !(*result)["value"].is_string()) return false;
        state = (*result)["value"];
        return true;
    });
    EXPECT_EQ(state, "interface 1.0.4");
    auto url = driver.call("GET", "/session/" + id + "/url");
    ASSERT_TRUE(url);
    EXPECT_EQ((*url)["value"], "vantrel-app://localhost/index.html");

    driver.call("DELETE", "/session/" + id);
}

}  // namespace
}  // namespace vantrel::shell
