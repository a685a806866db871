// The client's opt-in settings: headers a request leaves out, the idle time limit, the limit on a
// body read into memory, the cancel flag of a request and the switch that stops verifying server
// certificates.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server_process.h"
#include "net/http_client.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::net {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::optional<std::string> no_environment(std::string_view) { return std::nullopt; }

// The header names (lower case) of the one recorded request.
std::vector<std::string> header_names(const json& request) {
    std::vector<std::string> names;
    for (const auto& pair : request.at("headers")) {
        std::string name = pair.at(0).get<std::string>();
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    return names;
}

class HttpClientOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<test_support::FakeRemoteServer>(dir_.path());
        server_->set_routes(json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    }
    void TearDown() override {
        server_.reset();
    }

    vantrel::testing::TempDir dir_{"net-options"};
    std::unique_ptr<test_support::FakeRemoteServer> server_;
};

TEST_F(HttpClientOptionsTest, OmittedHeadersAreLeftOutOfAPostAndOnlyThere) {
    HttpClient client(ClientOptions{.environment = no_environment});
    // libcurl types every POST body as a form unless told not to.
    Request plain{.method = "POST", .url = server_->origin() + "/plain", .body = std::string("a=1")};
    ASSERT_TRUE(client.send(plain));
    Request bare = plain;
    bare.url = server_->origin() + "/bare";
    bare.omitted_headers = {"Content-Type", "Expect"};
    ASSERT_TRUE(client.send(bare));

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    auto plain_names = header_names(requests[0]);
    auto bare_names = header_names(requests[1]);
    EXPECT_NE(std::ranges::find(plain_names, "content-type"), plain_names.end());
    EXPECT_EQ(std::ranges::find(bare_names, "content-type"), bare_names.end());
    EXPECT_EQ(std::ranges::find(bare_names, "expect"), bare_names.end());
    EXPECT_EQ(requests[1]["body"], "a=1");
}

TEST_F(HttpClientOptionsTest, AnOmittedHeaderNameIsCheckedLikeAnyOther) {
    HttpClient client(ClientOptions{.environment = no_environment});
    auto response = client.send({.method = "POST", .url = server_->origin() + "/x", .omitted_headers = {"Bad Name"}});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().error.message, "invalid header name `Bad Name`");
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(HttpClientOptionsTest, IdleTimeLimitEndsATransferThatStopsSendingBytes) {
    server_->set_routes(json::array({{{"prefix", "/slow"}, {"body", "first bytes"}, {"stall", true}}}));
    HttpClient limited(ClientOptions{.idle_timeout = std::chrono::seconds(1), .environment = no_environment});
    auto response = limited.send({.url = server_->origin() + "/slow"});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().stage, FailureStage::body);
    EXPECT_NE(response.error().error.message.find("Operation too slow"), std::string::npos)
        << response.error().error.message;
}

struct BodyLimitCase {
    std::string name;
    json route;       // answers "/limited"
    bool to_file;     // download_to_file, else send
    bool too_large;   // the transfer fails at the body stage
};

void PrintTo(const BodyLimitCase& c, std::ostream* os) { *os << c.name; }

class BodyLimit : public HttpClientOptionsTest, public ::testing::WithParamInterface<BodyLimitCase> {};

// The limit counts the bytes kept in memory after decoding; a body stored in a file is not kept.
TEST_P(BodyLimit, FailsABodyInMemoryThatPassesIt) {
    const auto& c = GetParam();
    server_->set_routes(json::array({c.route}));
    HttpClient limited(ClientOptions{.max_body_bytes = 16, .environment = no_environment});
    fs::path target = dir_ / "limited.txt";
    Request request{.url = server_->origin() + "/limited"};
    auto response = c.to_file ? limited.download_to_file(request, target) : limited.send(request);
    if (c.too_large) {
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error().stage, FailureStage::body);
        EXPECT_TRUE(response.error().body_too_large);
        EXPECT_EQ(response.error().error.message, "error reading response body: the body is larger than 16 bytes");
    } else {
        ASSERT_TRUE(response) << response.error().error.message;
        std::string expected = c.route.value("body", std::string());
        EXPECT_EQ(c.to_file ? test_support::read_file(target) : response->body, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BodyLimit,
    ::testing::Values(
        BodyLimitCase{"AtTheLimit", {{"prefix", "/"}, {"body", "sixteen bytes ok"}}, false, false},
        BodyLimitCase{"OneByteOver", {{"prefix", "/"}, {"body", "seventeen bytes !"}}, false, true},
        BodyLimitCase{"ErrorPageOfADownload", {{"prefix", "/"}, {"status", 500}, {"body", "seventeen bytes !"}}, true, true},
        BodyLimitCase{"StoredBodyOfADownload", {{"prefix", "/"}, {"body", "seventeen bytes !"}}, true, false},
        // 35 bytes on the wire, 220 once decoded.
        BodyLimitCase{"GzipCountsTheDecodedBytes",
                      {{"prefix", "/"},
                       {"headers", {{"Content-Encoding", "gzip"}}},
                       {"body_hex", "1f8b08000000000002ffcb48cdc9c95748afca2c50c8186e4c00d994fbacdc000000"}},
                      false,
                      true}),
    [](const auto& info) { return info.param.name; });

TEST_F(HttpClientOptionsTest, ACancelledRequestStopsWhileTheServerHoldsIt) {
    server_->set_routes(json::array({{{"prefix", "/held"}, {"body", "first bytes"}, {"stall", true}}}));
    // The total limit only ends the exchange if cancelling does not work.
    HttpClient client(ClientOptions{.total_timeout = std::chrono::seconds(60), .environment = no_environment});
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    Request request{.url = server_->origin() + "/held", .cancel = cancel};
    auto sending = std::async(std::launch::async, [&] { return client.send(request); });

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (server_->requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server_->requests().size(), 1u);
    cancel->store(true);
    auto response = sending.get();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().stage, FailureStage::body);
    EXPECT_EQ(response.error().error.message, "error reading response body: the transfer was cancelled");
}

// libcurl keeps only a pointer to a POST body: it must still be the caller's when the transfer
// reads it, short bodies (kept inside the string) and long ones alike.
TEST_F(HttpClientOptionsTest, PostBodiesArriveExactlyAsGiven) {
    HttpClient client(ClientOptions{.environment = no_environment});
    const std::vector<std::string> bodies = {"key=ENTER&csrCol=12&csrLin=5", std::string(5000, 'x') + "&end=1", ""};
    for (const auto& body : bodies) {
        Request request{.method = "POST", .url = server_->origin() + "/post", .body = body};
        ASSERT_TRUE(client.send(request));
    }
    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(requests[i]["body"], bodies[i]) << i;
}

// Any method may carry a body, GET and HEAD included; without one they go out as they are.
TEST_F(HttpClientOptionsTest, EveryMethodSendsTheBodyItIsGiven) {
    HttpClient client(ClientOptions{.environment = no_environment});
    struct Case {
        std::string method;
        std::optional<std::string> body;
    };
    const std::vector<Case> cases = {{"GET", "query"}, {"GET", std::nullopt}, {"HEAD", "probe"},
                                     {"DELETE", "gone"}, {"OPTIONS", std::nullopt}};
    for (const auto& c : cases) ASSERT_TRUE(client.send({.method = c.method, .url = server_->origin() + "/m", .body = c.body}));
    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(requests[i]["method"], cases[i].method) << i;
        EXPECT_EQ(requests[i]["body"], cases[i].body.value_or("")) << i;
        EXPECT_EQ(requests[i]["content_length"], cases[i].body ? std::to_string(cases[i].body->size()) : "") << i;
    }
}

// A redirect to the same host is followed within the request's one time limit; a redirect to
// another host is the answer itself; a user name and password in the URL go nowhere.
TEST_F(HttpClientOptionsTest, SameHostRedirectsStopAtAnotherHostAndNeverCarryCredentials) {
    const std::string port = std::to_string(server_->port());
    server_->set_routes(json::array({{{"prefix", "/away"}, {"status", 307}, {"headers", {{"Location", "http://localhost:" + port + "/x"}}}},
                                     {{"prefix", "/see"}, {"status", 303}, {"headers", {{"Location", "/there"}}}},
                                     {{"prefix", "/loop"}, {"status", 302}, {"headers", {{"Location", "/loop"}}}},
                                     {{"prefix", "/there"}, {"body", "here"}}}));
    HttpClient client(ClientOptions{.max_redirects = 3, .redirects = RedirectPolicy::same_host,
                                    .send_url_credentials = false, .environment = no_environment});
    auto away = client.send({.url = "http://u:p@127.0.0.1:" + port + "/away"});
    ASSERT_TRUE(away) << away.error().error.message;
    EXPECT_EQ(away->status, 307);
    EXPECT_EQ(away->url, server_->origin() + "/away");

    auto seen = client.send({.method = "POST", .url = server_->origin() + "/see", .body = "form", .timeout = std::chrono::seconds(30)});
    ASSERT_TRUE(seen) << seen.error().error.message;
    EXPECT_EQ(seen->status, 200);
    EXPECT_EQ(seen->url, server_->origin() + "/there");

    auto loop = client.send({.url = server_->origin() + "/loop"});
    ASSERT_FALSE(loop);
    EXPECT_TRUE(loop.error().redirect_refused);

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 7u);  // /away; /see, /there; /loop four times
    for (const auto& request : requests) {
        for (const auto& pair : request["headers"]) EXPECT_NE(pair[0], "Authorization");
    }
    EXPECT_EQ(requests[2]["method"], "GET");
    EXPECT_EQ(requests[2]["body"], "");
}

}  // namespace
}  // namespace vantrel::net
