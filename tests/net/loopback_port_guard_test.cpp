// A client that keeps away from one loopback port: whatever names that port (an address, a name
// that resolves to the loopback interface, a redirect, a proxy), no byte reaches it; other ports
// on the loopback interface stay reachable. The fake server's own port stands for the local
// server's.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server_process.h"
#include "net/http_client.h"
#include "net/loopback_port_guard.h"
#include "support/temp_dir.h"

namespace vantrel::net {
namespace {

using nlohmann::json;

// Runs two fake servers, one whose port the client must refuse and one that answers, redirects or
// acts as a proxy. The fixture's tests send requests and then read both the refusal and the
// servers' records, since an error alone would not prove that nothing was sent. The later tests
// call the underlying address, host and URL checks directly, without a server. This lookup reports
// no variables, so a proxy is used just where a test supplies its own.
std::optional<std::string> guard_environment_none(std::string_view) { return std::nullopt; }

class LoopbackPortGuard : public ::testing::Test {
protected:
    // The members exist before this body runs, so the guarded port is already known when it is
    // written into the redirects. The "/to-" routes stand ahead of "/", whose prefix fits them as
    // well.
    LoopbackPortGuard() {
        guarded_.set_routes(json::array({{{"prefix", "/"}, {"body", "guarded"}}}));
        const std::string port = std::to_string(guarded_.port());
        other_.set_routes(json::array(
            {{{"prefix", "/to-address"}, {"status", 302}, {"headers", {{"Location", "http://127.0.0.1:" + port + "/api"}}}},
             {{"prefix", "/to-name"}, {"status", 307}, {"headers", {{"Location", "http://localhost:" + port + "/api"}}}},
             {{"prefix", "/"}, {"body", "other"}},
             {{"prefix", "http://"}, {"body", "proxied"}}}));
    }

    // The default lookup gives a direct client; a test that wants a proxy passes its own lookup
    // and keeps the same refused port.
    [[nodiscard]] ClientOptions options(EnvironmentLookup environment = guard_environment_none) const {
        return ClientOptions{.refused_loopback_port = static_cast<std::uint16_t>(guarded_.port()),
                             .environment = std::move(environment)};
    }
    // The host is pasted in as it is, so an IPv6 address needs its brackets from the caller.
    [[nodiscard]] std::string guarded(std::string_view host) const {
        return "http://" + std::string(host) + ":" + std::to_string(guarded_.port()) + "/api/pco?cmd=id&wait=true";
    }

    // The directories come before the servers that use them, and so are removed after them.
    const vantrel::testing::TempDir dir_{"net-loopback-guard"};
    const vantrel::testing::TempDir other_dir_{"net-loopback-other"};
    const test_support::FakeRemoteServer guarded_{dir_.path()};
    const test_support::FakeRemoteServer other_{other_dir_.path()};
};

TEST_F(LoopbackPortGuard, NoWayOfNamingThePortReachesIt) {
    const std::string refusal = loopback_port_refusal(static_cast<std::uint16_t>(guarded_.port()));
    // The first six name the port directly; the last two start at the permitted server and reach
    // it through a redirect.
    const std::string urls[] = {
        guarded("127.0.0.1"),
        guarded("localhost"),
        guarded("vantrel.localhost"),  // resolved to the loopback interface by libcurl itself
        guarded("127.0.0.2"),
        guarded("[::1]"),
        guarded("0.0.0.0"),  // the kernel connects it to the loopback interface
        other_.origin() + "/to-address",
        other_.origin() + "/to-name",
    };
    // The refusal must not depend on the redirect policy, so each address is tried under both.
    for (RedirectPolicy policy : {RedirectPolicy::follow, RedirectPolicy::same_host}) {
        ClientOptions given = options();
        given.redirects = policy;
        const HttpClient client(given);
        for (const std::string& url : urls) {
            auto response = client.send({.url = url});
            // The policy compares hosts, not ports. "/to-address" stays on the same host with
            // another port, so it is followed and then refused; "/to-name" leads to `localhost`, a
            // different host by name, and its 307 comes back as the answer.
            if (policy == RedirectPolicy::same_host && url.ends_with("/to-name")) {
                // Another host: the redirect is the answer, and nothing was followed.
                ASSERT_TRUE(response) << response.error().error.message;
                EXPECT_EQ(response->status, 307);
                continue;
            }
            ASSERT_FALSE(response) << url;
            EXPECT_EQ(response.error().stage, FailureStage::request);
            // `detail` holds the bare refusal, and `message` wraps it as "error sending request
            // for url (...): " plus the same text.
            EXPECT_EQ(response.error().detail, refusal) << url;
            EXPECT_TRUE(response.error().error.message.starts_with("error sending request for url (")) << url;
            EXPECT_TRUE(response.error().error.message.ends_with("): " + refusal)) << response.error().error.message;
        }
    }
    // This has to come before the unguarded client below, whose request does reach this server.
    EXPECT_TRUE(guarded_.requests().empty());

    // Other loopback ports answer as usual, and a client without the setting reaches the port.
    auto other = HttpClient(options()).send({.url = other_.origin() + "/page"});
    ASSERT_TRUE(other) << other.error().error.message;
    EXPECT_EQ(other->body, "other");
    // The control for the whole test: the guarded server is alive and `localhost` leads to it, so
    // the refusals above were not just failed connections.
    auto unguarded = HttpClient(ClientOptions{.environment = guard_environment_none}).send({.url = guarded("localhost")});
    ASSERT_TRUE(unguarded) << unguarded.error().error.message;
    EXPECT_EQ(unguarded->body, "guarded");
}

TEST_F(LoopbackPortGuard, AProxyIsNotAskedForThePort) {
    // The other server stands as the proxy: it would pass the request on out of our sight, with
    // the host that libcurl sends, so the host is read as libcurl would map it.
    const std::string proxy = other_.origin();
    const HttpClient client(options([proxy](std::string_view name) -> std::optional<std::string> {
        if (name == "http_proxy") return proxy;
        return std::nullopt;
    }));
    const std::string port = std::to_string(guarded_.port());
    // The same port number on a host that is not loopback. The guard must weigh host and port
    // together, or these requests would be refused too.
    const std::string remote = "http://remote.example.invalid:" + port;
    // The prefix is a whole URL because that is the request target a proxy sees.
    const auto redirect = [&](std::string_view path, std::string location) {
        return json{{"prefix", remote + std::string(path)}, {"status", 302}, {"headers", {{"Location", location}}}};
    };
    other_.set_routes(json::array({redirect("/to-unicode", "http://ｌｏｃａｌｈｏｓｔ:" + port + "/api"),
                                   redirect("/to-joined", "http://local\u200Dhost:" + port + "/api"),
                                   redirect("/to-userinfo", "http://x.invalid\\@localhost:" + port + "/api"),
                                   {{"prefix", "http://"}, {"body", "proxied"}}}));
    for (const char* host : {"127.0.0.1", "localhost", "vantrel.localhost.", "ｌｏｃａｌｈｏｓｔ", "ＬＯＣＡＬＨＯＳＴ",
                             "ⓛocalhost", "𝐥ocalhost", "local\u00ADhost", "%EF%BD%8Cocalhost", "１２７.０.０.１",
                             "127。0。0。1"}) {
        auto response = client.send({.url = guarded(host)});
        ASSERT_FALSE(response) << host;
        EXPECT_EQ(response.error().detail, loopback_port_refusal(static_cast<std::uint16_t>(guarded_.port()))) << host;
    }
    // A name that cannot be mapped is no URL at all.
    auto joined = client.send({.url = guarded("local\u200Dhost")});
    ASSERT_FALSE(joined);
    EXPECT_NE(joined.error().error.message.find("invalid international domain name"), std::string::npos)
        << joined.error().error.message;
    // With a proxy set, a connection goes to the proxy's port and not to the guarded one. Checking
    // the connected address would not be enough, so the refusal has to come from the URL, before
    // the proxy is contacted.
    EXPECT_TRUE(other_.requests().empty());

    // The Location of a redirect is read the same way; a backslash ends the host, as browsers
    // read it, so that redirect goes to the other host and nowhere else.
    auto to_unicode = client.send({.url = remote + "/to-unicode"});
    ASSERT_FALSE(to_unicode);
    EXPECT_EQ(to_unicode.error().detail, loopback_port_refusal(static_cast<std::uint16_t>(guarded_.port())));
    auto to_joined = client.send({.url = remote + "/to-joined"});
    ASSERT_FALSE(to_joined);
    // The joiner cannot be mapped in a Location either. The failure is marked as a refused
    // redirect, and its `detail` is not compared with the port refusal.
    EXPECT_TRUE(to_joined.error().redirect_refused) << to_joined.error().error.message;
    auto to_userinfo = client.send({.url = remote + "/to-userinfo"});
    ASSERT_TRUE(to_userinfo) << to_userinfo.error().error.message;
    // The backslash was read as a slash, so the host is `x.invalid` and "@localhost" with the port
    // became the start of the path.
    EXPECT_EQ(to_userinfo->url, "http://x.invalid/@localhost:" + port + "/api");
    const auto carried = other_.requests();
    // One request for each of the two refused redirects, and two for the one that was followed.
    ASSERT_EQ(carried.size(), 4u) << json(carried).dump();
    for (const auto& request : carried)
        EXPECT_FALSE(request["target"].get<std::string>().starts_with("http://localhost")) << request.dump();

    // Through the proxy, other hosts and ports still go out.
    auto elsewhere = client.send({.url = "http://remote.example.invalid:" + std::to_string(guarded_.port()) + "/x"});
    ASSERT_TRUE(elsewhere) << elsewhere.error().error.message;
    EXPECT_EQ(elsewhere->body, "proxied");
}

// The port is stored in network byte order, as a socket address requires, while `is_loopback_port`
// is given the plain number to compare with.
sockaddr_in v4(const char* address, std::uint16_t port) {
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    inet_pton(AF_INET, address, &out.sin_addr);
    return out;
}

// The IPv6 counterpart of `v4`; the empty braces also zero the flow and scope fields.
sockaddr_in6 v6(const char* address, std::uint16_t port) {
    sockaddr_in6 out{};
    out.sin6_family = AF_INET6;
    out.sin6_port = htons(port);
    inet_pton(AF_INET6, address, &out.sin6_addr);
    return out;
}

TEST(LoopbackAddresses, AreTheWholeLoopbackNetworksAndTheirNames) {
    struct Case {
        const char* address;
        bool loopback;
    };
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"127.255.0.9", true}, Case{"128.0.0.1", false},
                          Case{"10.0.0.1", false}, Case{"0.0.0.0", true}, Case{"0.1.2.3", false}}) {
        const sockaddr_in at = v4(c.address, 4875);
        EXPECT_EQ(is_loopback_port(reinterpret_cast<const sockaddr*>(&at), sizeof at, 4875), c.loopback) << c.address;
        // A loopback address on a neighbouring port is not a match.
        EXPECT_FALSE(is_loopback_port(reinterpret_cast<const sockaddr*>(&at), sizeof at, 4876)) << c.address;
    }
    for (const Case& c : {Case{"::1", true}, Case{"::ffff:127.0.0.3", true}, Case{"::", true},
                          Case{"::ffff:0.0.0.0", true}, Case{"::ffff:10.0.0.1", false},
                          Case{"::2", false}, Case{"fe80::1", false}}) {
        const sockaddr_in6 at = v6(c.address, 4875);
        EXPECT_EQ(is_loopback_port(reinterpret_cast<const sockaddr*>(&at), sizeof at, 4875), c.loopback) << c.address;
    }
    // Names are compared without regard to case or trailing dots, and brackets are optional.
    // `localhost` has to be the last whole label: "a.b.localhost" matches, "notlocalhost" and
    // "localhost.example" do not.
    for (const Case& c : {Case{"localhost", true}, Case{"LocalHost.", true}, Case{"localhost...", true},
                          Case{"a.b.localhost..", true}, Case{"127.0.0.1..", true}, Case{"a.b.localhost", true},
                          Case{"127.9.9.9", true}, Case{"[::1]", true}, Case{"[::ffff:127.0.0.1]", true},
                          Case{"::1", true}, Case{"::ffff:127.0.0.1", true}, Case{"::2", false},
                          Case{"0.0.0.0", true}, Case{"[::]", true},
                          Case{"localhost.example", false}, Case{"notlocalhost", false}, Case{"[::2]", false},
                          Case{"example.org", false}}) {
        EXPECT_EQ(is_loopback_host(c.address), c.loopback) << c.address;
    }
}

TEST(LoopbackWebUrls, NameThePortOnTheLoopbackInterfaceByThemselves) {
    struct Case {
        const char* url;
        bool names_it;
    };
    for (const Case& c : {Case{"http://127.0.0.1:4875/api/pco?cmd=id", true}, Case{"https://localhost:4875", true},
                          Case{"http://LOCALHOST.:4875/", true}, Case{"http://localhost..:4875/", true},
                          Case{"http://127.0.0.1...:4875/", true}, Case{"http://a.localhost:4875/", true},
                          Case{"http://[::1]:4875/", true}, Case{"http://[::ffff:127.0.0.1]:4875/", true},
                          Case{"http://0.0.0.0:4875/", true}, Case{"http://2130706433:4875/", true},
                          Case{"http://ｌｏｃａｌｈｏｓｔ:4875/", true}, Case{"http://１２７.０.０.１:04875/", true},
                          Case{"http://127.0.0.1:4876/", false}, Case{"http://127.0.0.1/", false},
                          Case{"http://example.com:4875/", false}, Case{"http://localhost.example:4875/", false},
                          Case{"ws://127.0.0.1:4875/ws", false}, Case{"vantrel-app://localhost/index.html", false},
                          Case{"not a url", false}}) {
        EXPECT_EQ(web_url_names_loopback_port(c.url, 4875), c.names_it) << c.url;
    }
    EXPECT_TRUE(web_url_names_loopback_port("http://127.0.0.1/", 80));
    EXPECT_TRUE(web_url_names_loopback_port("https://127.0.0.1/", 443));
}

}  // namespace
}  // namespace vantrel::net
