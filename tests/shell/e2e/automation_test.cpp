// WebKitWebDriver drives the real page of a shell application started with --automation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <nlohmann/json.hpp>

#include "net/http_client.h"
#include "runtime/process/spawn.h"
#include "support/free_port.h"

namespace vantrel::shell {
namespace {

using nlohmann::json;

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
        options.total_timeout = std::chrono::seconds(60);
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
    // Polled until it listens (bounded), the way a client waits for a server to come up.
    bool listening = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!listening && std::chrono::steady_clock::now() < give_up) {
        listening = driver.call("GET", "/status").has_value();
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(listening);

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
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto result = driver.call("POST", "/session/" + id + "/execute/async",
                                  json{{"script",
                                        "const done = arguments[0];"
                                        "const read = () => { const t = document.getElementById('state');"
                                        "  if (t && t.textContent !== 'waiting') done(t.textContent);"
                                        "  else setTimeout(read, 20); };"
                                        "read();"},
                                       {"args", json::array()}});
        if (result && (*result)["value"].is_string()) {
            state = (*result)["value"];
            break;
        }
    }
    EXPECT_EQ(state, "interface 1.0.4");
    auto url = driver.call("GET", "/session/" + id + "/url");
    ASSERT_TRUE(url);
    EXPECT_EQ((*url)["value"], "vantrel-app://localhost/index.html");

    driver.call("DELETE", "/session/" + id);
}

}  // namespace
}  // namespace vantrel::shell
