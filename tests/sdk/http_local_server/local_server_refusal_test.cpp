// The HTTP commands never reach the local server on its fixed port, however the URL names it,
// while a server on another loopback port answers them. The test listens on that port itself,
// so it runs in a network namespace of its own.
#include <string>

#include <gtest/gtest.h>

#include "net/loopback_port_guard.h"
#include "sdk/http/http_commands_fixture.h"
#include "sdk/http/http_texts.h"

namespace vantrel::sdk::http {
namespace {

class LocalServer : public HttpCommands {
protected:
    const vantrel::testing::TempDir local_root{"sdk-http-local"};
    const test_support::FakeRemoteServer local{local_root.path(), test_support::Transport::http, net::local_server_port};
};

TEST_F(LocalServer, NeitherRequestsNorProbesReachIt) {
    local.set_routes(Json::array({{{"prefix", "/"}, {"body", "ran"}}}));
    // A chain that passes through another host name before it turns to the local server.
    const std::string via_name = "http://localhost:" + std::to_string(server.port()) + "/to-local";
    server.set_routes(Json::array(
        {{{"prefix", "/to-local"}, {"status", 302}, {"headers", {{"Location", "http://127.0.0.1:4875/api/pco?cmd=id"}}}},
         {{"prefix", "/via-name"}, {"status", 301}, {"headers", {{"Location", via_name}}}},
         {{"prefix", "/fine"}, {"body", "fine"}}}));
    const std::string refusal = net::loopback_port_refusal(net::local_server_port);
    const std::string urls[] = {
        "http://127.0.0.1:4875/api/pco?cmd=id&wait=true",
        "http://localhost:4875/api/ifs/file",
        "http://tov.localhost:4875/",
        "http://127.0.0.2:4875/",
        "http://0.0.0.0:4875/",
        url("/to-local"),
        url("/via-name"),
    };
    // Both texts name the URL the call was given, as every failure of these commands does.
    for (const std::string& given : urls) {
        const Reply refused = request({{"url", given}});
        EXPECT_EQ(refused.refusal, "HTTP request failed: error sending request for url (" + given + "): " + refusal);
        const Reply probed = probe({{"url", given}});
        ASSERT_TRUE(probed.value) << probed.refusal.value_or("");
        EXPECT_EQ((*probed.value)["reachable"], false) << given;
        EXPECT_EQ((*probed.value)["error"], "error sending request for url (" + given + "): " + refusal);
    }
    EXPECT_TRUE(local.requests().empty());

    const Reply other = request({{"url", url("/fine")}});
    ASSERT_TRUE(other.value) << other.refusal.value_or("");
    EXPECT_EQ((*other.value)["bodyBase64"], "ZmluZQ==");
}

}  // namespace
}  // namespace vantrel::sdk::http
