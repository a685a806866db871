// The client's opt-in settings: headers a request leaves out, the idle time limit and the switch
// that stops verifying server certificates.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/fake_remote_server_process.h"
#include "net/http_client.h"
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

}  // namespace
}  // namespace vantrel::net
