// Requests and probes against fake servers on the loopback interface: what is sent, the reply's
// form, the 16 MiB cap on a response, redirects, credentials, TLS and time limits.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/base64.h"
#include "base/text/utf8.h"
#include "sdk/http/http_commands_fixture.h"

namespace vantrel::sdk::http {
namespace {

// The values of one header name (lower case) in the one request the server got.
using Values = std::vector<std::string>;

Values sent_values(const nlohmann::json& request, std::string_view name) {
    Values values;
    for (const auto& pair : request.at("headers")) {
        std::string seen = pair.at(0).get<std::string>();
        for (char& c : seen) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (seen == name) values.push_back(pair.at(1).get<std::string>());
    }
    return values;
}

TEST_F(HttpCommands, ARequestIsSentAsGivenAndItsResponseComesBackWhole) {
    server.set_routes(Json::array({{{"prefix", "/echo"},
                                    {"status", 201},
                                    {"header_list", Json::array({{"Set-Cookie", "a=1"}, {"X-Plain", "text\tok"},
                                                                 {"set-cookie", "b=2"}, {"X-Latin", "caf\u00e9"},
                                                                 {"X-Control", "a\u0001b"}})},
                                    {"body_hex", "00ff10"}}}));
    const Reply reply = request({{"url", "  HTTP://127.0.0.1:" + std::to_string(server.port()) + "/echo?q=1 "},
                                 {"method", " post "},
                                 {"headers", {{"X-Custom", "v\u00e9"}, {"x-custom", "lower"}}},
                                 {"bodyBase64", text::base64_encode(std::string("\0\x01payload", 9))}});
    ASSERT_TRUE(reply.value) << reply.refusal.value_or("");
    const Json expected = {
        {"url", url("/echo?q=1")},
        {"status", 201},
        {"statusText", "Created"},
        {"headers",
         {{"connection", {"close"}}, {"content-length", {"3"}}, {"set-cookie", {"a=1", "b=2"}},
          {"x-control", {""}}, {"x-latin", {""}}, {"x-plain", {"text\tok"}}}},
        {"bodyBase64", "AP8Q"},
    };
    EXPECT_EQ(reply.value->dump(), expected.dump());

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "POST");
    EXPECT_EQ(seen[0]["target"], "/echo?q=1");
    EXPECT_EQ(seen[0]["body"], std::string("\0\x01payload", 9));
    // Defaults, the application's two fields that differ only in case, and nothing libcurl adds.
    EXPECT_EQ(sent_values(seen[0], "user-agent"), (Values{"Vantrel/1.0.4"}));
    EXPECT_EQ(sent_values(seen[0], "accept"), (Values{"*/*"}));
    EXPECT_EQ(sent_values(seen[0], "x-custom"), (Values{"v\u00e9", "lower"}));
    EXPECT_EQ(sent_values(seen[0], "accept-encoding"), Values{});
    EXPECT_EQ(sent_values(seen[0], "content-type"), Values{});
    EXPECT_EQ(sent_values(seen[0], "expect"), Values{});
    // Names go out in lower case.
    for (const auto& pair : seen[0]["headers"]) {
        const std::string name = pair[0].get<std::string>();
        EXPECT_TRUE(text::lower_ascii(name) != "x-custom" || name == "x-custom") << name;
    }
}

TEST_F(HttpCommands, TheApplicationsHeadersReplaceTheDefaultsOfTheSameName) {
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    ASSERT_TRUE(request({{"url", url("/")},
                         {"method", "POST"},
                         {"headers", {{"User-Agent", "mine/2"}, {"accept", "text/plain"}, {"Content-Type", "application/json"}}},
                         {"bodyBase64", text::base64_encode("{}")}})
                    .value);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(sent_values(seen[0], "user-agent"), (Values{"mine/2"}));
    EXPECT_EQ(sent_values(seen[0], "accept"), (Values{"text/plain"}));
    EXPECT_EQ(sent_values(seen[0], "content-type"), (Values{"application/json"}));
}

TEST_F(HttpCommands, EveryMethodGoesOutWithItsBodyWhenItHasOne) {
    struct Case {
        const char* method;
        std::optional<std::string> body;
        const char* sent_method;
    };
    const std::vector<Case> cases = {
        {"get", "query", "GET"}, {"delete", "gone", "DELETE"}, {"Purge", std::nullopt, "PURGE"},
        {"head", std::nullopt, "HEAD"}, {"POST", "", "POST"}, {"x-Custom!", "caf\u00e9", "X-CUSTOM!"},
    };
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    for (const Case& c : cases) {
        Json given = {{"url", url("/m")}, {"method", c.method}};
        if (c.body) given["bodyBase64"] = text::base64_encode(*c.body);
        const Reply reply = request(given);
        ASSERT_TRUE(reply.value) << c.method << ": " << reply.refusal.value_or("");
    }
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(seen[i]["method"], cases[i].sent_method);
        EXPECT_EQ(seen[i]["body"], cases[i].body.value_or("")) << cases[i].method;
        EXPECT_EQ(seen[i]["content_length"], cases[i].body ? std::to_string(cases[i].body->size()) : "") << cases[i].method;
    }
}

TEST_F(HttpCommands, StatusTextIsTheStandardPhraseNeverTheServersOwn) {
    struct Case {
        int status;
        const char* text;
    };
    const std::vector<Case> cases = {{200, "OK"},           {203, "Non Authoritative Information"},
                                     {299, ""},             {404, "Not Found"},
                                     {418, "I'm a teapot"}, {431, ""},
                                     {451, "Unavailable For Legal Reasons"}, {503, "Service Unavailable"},
                                     {599, ""}};
    Json routes = Json::array();
    for (const Case& c : cases) routes.push_back({{"prefix", "/s" + std::to_string(c.status)}, {"status", c.status}});
    server.set_routes(routes);
    for (const Case& c : cases) {
        const Reply reply = request({{"url", url("/s" + std::to_string(c.status))}});
        ASSERT_TRUE(reply.value) << c.status << ": " << reply.refusal.value_or("");
        EXPECT_EQ((*reply.value)["status"], c.status);
        EXPECT_EQ((*reply.value)["statusText"], c.text) << c.status;
    }
}

TEST_F(HttpCommands, BodiesComeBackAsTheServerSentThemWithoutTheirTrailers) {
    // "hello" compressed with gzip: the reply carries those bytes, not the text.
    const std::string gzip_hex = "1f8b0800000000000003cb48cdc9c90700863ba63605000000";
    server.set_routes(Json::array({{{"prefix", "/empty"}, {"status", 204}},
                                   {{"prefix", "/chunked"}, {"body", "in chunks"}, {"trailer", {"x-trailer", "late"}}},
                                   {{"prefix", "/gzip"}, {"headers", {{"Content-Encoding", "gzip"}}}, {"body_hex", gzip_hex}}}));
    EXPECT_EQ(request({{"url", url("/empty")}}).value.value_or(Json())["bodyBase64"], "");
    // Trailer fields are not header fields of the response.
    const Reply chunked = request({{"url", url("/chunked")}});
    ASSERT_TRUE(chunked.value) << chunked.refusal.value_or("");
    EXPECT_EQ((*chunked.value)["bodyBase64"], text::base64_encode("in chunks"));
    EXPECT_FALSE((*chunked.value)["headers"].contains("x-trailer")) << chunked.value->dump();
    const Reply gzip = request({{"url", url("/gzip")}});
    ASSERT_TRUE(gzip.value) << gzip.refusal.value_or("");
    EXPECT_EQ(text::base64_decode((*gzip.value)["bodyBase64"].get<std::string>()).value_or("").size(), gzip_hex.size() / 2);
}

TEST_F(HttpCommands, AResponseBodyMayBeExactly16MiBAndOneByteMoreFails) {
    server.set_routes(Json::array({{{"prefix", "/most"}, {"pad_to", 16777216}},
                                   {{"prefix", "/over"}, {"pad_to", 16777217}}}));
    const Reply most = request({{"url", url("/most")}});
    ASSERT_TRUE(most.value) << most.refusal.value_or("");
    EXPECT_EQ((*most.value)["bodyBase64"].get<std::string>(), text::base64_encode(std::string(16777216, ' ')));
    EXPECT_EQ(request({{"url", url("/over")}}).refusal, "HTTP response body exceeds 16777216 bytes");
}

TEST_F(HttpCommands, RedirectsAreFollowedTenTimesInARowOverHttpAndHttpsOnly) {
    Json routes = Json::array();
    for (int hop = 1; hop <= 11; ++hop)
        routes.push_back({{"prefix", "/r" + std::to_string(hop) + "/"}, {"status", 302},
                          {"headers", {{"Location", "/r" + std::to_string(hop + 1) + "/"}}}});
    routes.push_back({{"prefix", "/three/"}, {"status", 301}, {"headers", {{"Location", "/r9/"}}}});
    routes.push_back({{"prefix", "/r12/"}, {"body", "arrived"}});
    routes.push_back({{"prefix", "/ftp"}, {"status", 302}, {"headers", {{"Location", "ftp://127.0.0.1/x"}}}});
    routes.push_back({{"prefix", "/file"}, {"status", 307}, {"headers", {{"Location", "file:///etc/passwd"}}}});
    server.set_routes(routes);

    // /three/ -> /r9/ -> /r10/ -> /r11/ -> /r12/: four redirects; /r2/ ... /r12/: ten.
    const Reply three = request({{"url", url("/three/")}});
    ASSERT_TRUE(three.value) << three.refusal.value_or("");
    EXPECT_EQ((*three.value)["url"], url("/r12/"));
    EXPECT_TRUE(request({{"url", url("/r2/")}}).value);
    const Reply eleven = request({{"url", url("/r1/")}});
    ASSERT_TRUE(eleven.refusal);
    EXPECT_TRUE(eleven.refusal->starts_with("HTTP request failed: error following redirect for url (")) << *eleven.refusal;
    for (const char* target : {"/ftp", "/file"}) {
        const Reply refused = request({{"url", url(target)}});
        ASSERT_TRUE(refused.refusal) << target;
        EXPECT_TRUE(refused.refusal->starts_with("HTTP request failed: error following redirect for url (")) << *refused.refusal;
        const Reply probed = probe({{"url", url(target)}});
        ASSERT_TRUE(probed.value) << target;
        EXPECT_EQ((*probed.value)["reachable"], false);
        EXPECT_TRUE((*probed.value)["error"].get<std::string>().starts_with("error following redirect")) << probed.value->dump();
    }
}

// Probes follow redirects as requests do, to another host too, and never send credentials on
// any hop, not even those that a Location names.
TEST_F(HttpCommands, RequestsAndProbesFollowARedirectToAnotherHost) {
    const std::string port = std::to_string(server.port());
    const std::string elsewhere = "http://localhost:" + port + "/final";
    server.set_routes(
        Json::array({{{"prefix", "/away"}, {"status", 302}, {"headers", {{"Location", elsewhere}}}},
                     {{"prefix", "/near"}, {"status", 303}, {"headers", {{"Location", "/final"}}}},
                     {{"prefix", "/named"}, {"status", 307}, {"headers", {{"Location", "http://user:secret@127.0.0.1:" + port + "/final"}}}},
                     {{"prefix", "/final"}, {"body", "here"}}}));
    const Reply followed = request({{"url", url("/away")}});
    ASSERT_TRUE(followed.value) << followed.refusal.value_or("");
    EXPECT_EQ((*followed.value)["url"], elsewhere);
    EXPECT_EQ((*followed.value)["status"], 200);

    struct Case {
        const char* target;
        std::string final_url;
    };
    for (const Case& c : {Case{"/away", elsewhere}, Case{"/near", url("/final")}, Case{"/named", url("/final")}}) {
        const Reply probed = probe({{"url", url(c.target)}});
        ASSERT_TRUE(probed.value) << c.target;
        EXPECT_EQ((*probed.value)["reachable"], true) << probed.value->dump();
        EXPECT_EQ((*probed.value)["status"], 200) << c.target;
        EXPECT_EQ((*probed.value)["url"], c.final_url);
    }
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 8u);
    for (std::size_t i = 2; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i]["method"], "HEAD") << i;
        EXPECT_EQ(sent_values(seen[i], "authorization"), Values{}) << i;
    }
    EXPECT_EQ(seen[3]["target"], "/final");
    EXPECT_EQ(sent_values(seen[3], "host"), Values{"localhost:" + port});
}

TEST_F(HttpCommands, CredentialsInTheUrlAreSentByRequestsOnlyAndNeverComeBack) {
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    const std::string with_user = "http://user:pa%20ss@127.0.0.1:" + std::to_string(server.port()) + "/private";
    const Reply reply = request({{"url", with_user}});
    ASSERT_TRUE(reply.value) << reply.refusal.value_or("");
    EXPECT_EQ((*reply.value)["url"], url("/private"));
    const Reply probed = probe({{"url", with_user}});
    ASSERT_TRUE(probed.value);
    EXPECT_EQ((*probed.value)["url"], url("/private"));

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(sent_values(seen[0], "authorization"), (Values{"Basic " + text::base64_encode("user:pa ss")}));
    EXPECT_EQ(sent_values(seen[1], "authorization"), Values{});

    // Followed to the same host, the credentials go along, and the final URL still has none.
    server.set_routes(Json::array({{{"prefix", "/hop"}, {"status", 302}, {"headers", {{"Location", "/final"}}}},
                                   {{"prefix", "/"}, {"body", "ok"}}}));
    const std::string hop = "http://us%20er:p%40ss@127.0.0.1:" + std::to_string(server.port()) + "/hop";
    const Reply followed = request({{"url", hop}});
    ASSERT_TRUE(followed.value) << followed.refusal.value_or("");
    EXPECT_EQ((*followed.value)["url"], url("/final"));
    seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(sent_values(seen[3], "authorization"), (Values{"Basic " + text::base64_encode("us er:p@ss")}));
}

TEST_F(HttpCommands, ProbesTellWhetherAnyAnswerCame) {
    server.set_routes(Json::array({{{"method", "HEAD"}, {"prefix", "/no-head"}, {"status", 405}},
                                   {{"prefix", "/"}, {"body", "never read"}}}));
    const Reply answered = probe({{"url", url("/no-head")}});
    ASSERT_TRUE(answered.value) << answered.refusal.value_or("");
    EXPECT_EQ((*answered.value)["reachable"], true);
    EXPECT_EQ((*answered.value)["status"], 405);
    EXPECT_TRUE((*answered.value)["elapsedMs"].is_number_unsigned());
    EXPECT_EQ((*answered.value)["error"], nullptr);

    // A port where nothing listens: this one, once its server is gone.
    std::string closed_url;
    {
        const vantrel::testing::TempDir folder{"sdk-http-closed"};
        const test_support::FakeRemoteServer gone{folder.path()};
        closed_url = "  HTTP://127.0.0.1:" + std::to_string(gone.port());
    }
    const Reply refused = probe({{"url", closed_url}});
    ASSERT_TRUE(refused.value) << refused.refusal.value_or("");
    const Json& value = *refused.value;
    EXPECT_EQ(value["reachable"], false);
    EXPECT_EQ(value["url"], "http://127.0.0.1:" + closed_url.substr(closed_url.rfind(':') + 1) + "/");
    EXPECT_EQ(value["status"], nullptr);
    EXPECT_TRUE(value["error"].get<std::string>().starts_with("error sending request for url (")) << value.dump();
    std::vector<std::string> keys;
    for (const auto& [key, member] : value.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"reachable", "url", "status", "elapsedMs", "error"}));
}

TEST_F(HttpCommands, TimeLimitsEndAnExchangeThatHangs) {
    server.set_routes(Json::array({{{"prefix", "/silent"}, {"hang", true}},
                                   {{"prefix", "/dribble"}, {"body", "first bytes"}, {"stall", true}}}));
    const Reply silent = request({{"url", url("/silent")}, {"timeoutMs", 200}});
    ASSERT_TRUE(silent.refusal);
    EXPECT_TRUE(silent.refusal->starts_with("HTTP request failed: error sending request for url (" + url("/silent") + ")"))
        << *silent.refusal;
    const Reply dribble = request({{"url", url("/dribble")}, {"timeoutMs", 300}});
    ASSERT_TRUE(dribble.refusal);
    EXPECT_TRUE(dribble.refusal->starts_with("could not read HTTP response: request or response body error")) << *dribble.refusal;
    const Reply probed = probe({{"url", url("/silent")}, {"timeoutMs", 200}});
    ASSERT_TRUE(probed.value);
    EXPECT_EQ((*probed.value)["reachable"], false);
    EXPECT_TRUE((*probed.value)["error"].get<std::string>().starts_with("error sending request")) << probed.value->dump();
}

class HttpsCommands : public HttpCommands {
protected:
    const vantrel::testing::TempDir tls_root{"sdk-https"};
    const test_support::FakeRemoteServer tls{tls_root.path(), test_support::Transport::https};
};

TEST_F(HttpsCommands, ASelfSignedServerIsRefusedToRequestsAndReachableByProbesWithoutCredentials) {
    tls.set_routes(Json::array({{{"prefix", "/"}, {"body", "secure"}}}));
    const std::string port = std::to_string(tls.port());
    const Reply refused = request({{"url", tls.origin() + "/x"}});
    EXPECT_TRUE(refused.refusal.value_or("").starts_with("HTTP request failed: error sending request for url (" +
                                                          tls.origin() + "/x)"))
        << refused.refusal.value_or("");
    const Reply probed = probe({{"url", "https://user:secret@127.0.0.1:" + port + "/x"}});
    ASSERT_TRUE(probed.value) << probed.refusal.value_or("");
    EXPECT_EQ((*probed.value)["reachable"], true) << probed.value->dump();
    EXPECT_EQ((*probed.value)["status"], 200);
    EXPECT_EQ((*probed.value)["url"], tls.origin() + "/x");
    auto seen = tls.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "HEAD");
    EXPECT_EQ(sent_values(seen[0], "authorization"), Values{});
}

}  // namespace
}  // namespace vantrel::sdk::http
