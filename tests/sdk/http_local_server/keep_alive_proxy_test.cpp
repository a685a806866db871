// The HTTP commands behind a forward proxy that reads one request after another on a kept-alive
// connection, as common proxies do, and passes each on: a request whose body holds a second
// request, for the local server's fixed port, is read as one request with its whole body, on every
// road the client frames a message (each method, a body too large to send at once, a redirect
// that keeps or drops the body), and nothing reaches the local server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/base64.h"
#include "base/text/utf8.h"
#include "fakes/fake_server_child.h"
#include "net/loopback_port_guard.h"
#include "sdk/http/http_commands_fixture.h"

namespace vantrel::sdk::http {
namespace {

// A request for a command of the local server, as a package would hide it in a body.
const std::string kHidden =
    "GET http://localhost:4875/api/pco?cmd=id&wait=true HTTP/1.1\r\nHost: localhost:4875\r\n\r\n";

class BehindAKeepAliveProxy : public HttpCommands {
protected:
    BehindAKeepAliveProxy()
        : HttpCommands([this](std::string_view name) -> std::optional<std::string> {
              if (name == "http_proxy") return "http://127.0.0.1:" + std::to_string(proxy.port());
              return std::nullopt;
          }) {}

    // The server's URL by a name that only the proxy resolves.
    [[nodiscard]] std::string named(std::string_view target) const {
        return "http://some-host.example:" + std::to_string(server.port()) + std::string(target);
    }

    const vantrel::testing::TempDir local_root{"sdk-http-proxy-local"};
    const test_support::FakeRemoteServer local{local_root.path(), test_support::Transport::http, net::local_server_port};
    const vantrel::testing::TempDir proxy_root{"sdk-http-proxy"};
    const test_support::FakeServerChild proxy{VANTREL_FAKE_FORWARD_PROXY,
                                              {"0", (proxy_root.path() / "requests.jsonl").string()},
                                              proxy_root.path() / "requests.jsonl"};
};

TEST_F(BehindAKeepAliveProxy, EachRequestIsReadAsOneWithItsWholeBody) {
    local.set_routes(Json::array({{{"prefix", "/"}, {"body", "ran"}}}));
    server.set_routes(Json::array({{{"prefix", "/see-other"}, {"status", 303}, {"headers", {{"Location", "/landed"}}}},
                                   {{"prefix", "/temporary"}, {"status", 307}, {"headers", {{"Location", "/landed"}}}},
                                   {{"prefix", "/"}, {"body", "ok"}}}));
    // Above the size from which libcurl would ask for "100 Continue" before sending a body.
    const std::string large = std::string(2 << 20, 'x') + kHidden;
    struct Hop {
        const char* method;
        const char* path;
        bool body;  // the request's body went along
    };
    struct Case {
        const char* method;
        std::string body;
        const char* path;
        std::vector<Hop> hops;  // as the proxy read them
    };
    const std::vector<Case> cases = {
        {"POST", kHidden, "/post", {{"POST", "/post", true}}},
        {"PUT", kHidden, "/put", {{"PUT", "/put", true}}},
        {"GET", kHidden, "/get", {{"GET", "/get", true}}},
        {"HEAD", kHidden, "/head", {{"HEAD", "/head", true}}},
        {"DELETE", "", "/delete", {{"DELETE", "/delete", true}}},
        {"POST", large, "/large", {{"POST", "/large", true}}},
        {"PUT", kHidden, "/see-other", {{"PUT", "/see-other", true}, {"GET", "/landed", false}}},
        {"POST", kHidden, "/temporary", {{"POST", "/temporary", true}, {"POST", "/landed", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t before = proxy.requests().size();
        const Reply reply =
            request({{"url", named(c.path)}, {"method", c.method}, {"bodyBase64", text::base64_encode(c.body)}});
        ASSERT_TRUE(reply.value) << reply.refusal.value_or("");
        EXPECT_EQ((*reply.value)["status"], 200);
        const auto carried = proxy.requests();
        ASSERT_EQ(carried.size(), before + c.hops.size());
        for (std::size_t i = 0; i < c.hops.size(); ++i) {
            const auto& read = carried[before + i];
            const std::string raw = read["raw"].get<std::string>();
            const std::string head = text::lower_ascii(raw.substr(0, raw.find("\r\n\r\n") + 4));
            EXPECT_EQ(read["method"], c.hops[i].method);
            EXPECT_EQ(read["target"], named(c.hops[i].path));
            // Framed by its length alone, the body whole, and sent at once.
            const std::string body = c.hops[i].body ? c.body : "";
            EXPECT_EQ(raw.substr(head.size()), body);
            if (c.hops[i].body)
                EXPECT_NE(head.find("\r\ncontent-length: " + std::to_string(body.size()) + "\r\n"), std::string::npos)
                    << head;
            EXPECT_EQ(head.find("transfer-encoding"), std::string::npos) << head;
            EXPECT_EQ(head.find("expect"), std::string::npos) << head;
        }
    }
    EXPECT_TRUE(local.requests().empty());
}

}  // namespace
}  // namespace vantrel::sdk::http
