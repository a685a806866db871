// The checks the HTTP commands make before anything is sent, in their order, and the texts they
// refuse with; a refused request never reaches the server.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/base64.h"
#include "base/text/utf8.h"
#include "sdk/http/http_commands_fixture.h"

namespace vantrel::sdk::http {
namespace {

// Sends the HTTP commands JSON arguments, compares the refusal texts, and reads the fake server's
// record to tell what went out. The table test goes through the caller with whole argument texts,
// while most others use the fixture's request and probe helpers. Requests stay in the server's
// record until the test ends, so each check that nothing was sent has to stand before the first
// request meant to arrive. Tests that expect an answer set a route for the "/" prefix first.
struct RefusedCase {
    const char* command;
    std::string request;  // the "request" argument's JSON text; "@" stands for the server's origin
    std::string refusal;  // the whole text, or its beginning when it ends in "..."
    const char* application = "app.web";
};

TEST_F(HttpCommands, RequestsThatFailTheirChecksAreRefusedInOrderAndNeverSent) {
    // The Base64 rows name a symbol by its character code and its place. In "YR==" the R is code
    // 82 at offset 1 and stands for 17, binary 010001; one byte needs only its top two bits, so
    // the four left over must be zero, and 0001 is not.
    const std::vector<RefusedCase> cases = {
        {"application_http_request", R"({})", "invalid args `request` for command `application_http_request`: missing field `url`..."},
        {"application_http_probe", R"({"url":"@/","timeoutMs":-1})", "invalid args `request` for command `application_http_probe`: invalid value: integer `-1`..."},
        {"application_http_request", R"({"url":"@/","timeoutMs":1.5})", "invalid args `request` for command `application_http_request`: invalid type: floating point `1.5`..."},
        {"application_http_request", R"({"url":"nowhere","method":"TRACE"})", "application app.none does not have permission http:request", "app.none"},
        {"application_http_probe", R"({"url":"nowhere"})", "application app.unknown does not have permission http:request", "app.unknown"},
        {"application_http_request", R"({"url":"127.0.0.1/x","method":"TRACE"})", "invalid HTTP URL: relative URL without a base"},
        {"application_http_probe", R"({"url":"example.com","timeoutMs":0})", "invalid HTTP URL: relative URL without a base"},
        {"application_http_request", R"({"url":"ftp://127.0.0.1/x"})", "HTTP SDK URLs must use http or https"},
        {"application_http_probe", R"({"url":"file:///etc/passwd"})", "HTTP SDK URLs must use http or https"},
        {"application_http_request", R"({"url":"http://:80/x"})", "invalid HTTP URL: empty host"},
        {"application_http_request", R"({"url":"http://127.0.0.1:65536/"})", "invalid HTTP URL: invalid port number"},
        {"application_http_request", R"({"url":"http://a<b/"})", "invalid HTTP URL: invalid domain character"},
        {"application_http_request", R"({"url":"@/","method":"","timeoutMs":0})", "invalid HTTP method: invalid HTTP method"},
        {"application_http_request", R"({"url":"@/","method":"GE T"})", "invalid HTTP method: invalid HTTP method"},
        {"application_http_request", R"({"url":"@/","method":" trace "})", "HTTP method TRACE is not allowed"},
        {"application_http_request", R"({"url":"@/","method":"Connect"})", "HTTP method CONNECT is not allowed"},
        {"application_http_request", R"({"url":"@/","timeoutMs":0,"bodyBase64":"a"})", "HTTP timeout must be between 1 and 120000 ms"},
        {"application_http_request", R"({"url":"@/","timeoutMs":120001})", "HTTP timeout must be between 1 and 120000 ms"},
        {"application_http_probe", R"({"url":"@/","timeoutMs":0})", "HTTP timeout must be between 1 and 120000 ms"},
        {"application_http_probe", R"({"url":"@/","timeoutMs":120001})", "HTTP timeout must be between 1 and 120000 ms"},
        {"application_http_request", R"({"url":"@/","bodyBase64":"a","headers":{"bad name":"x"}})", "invalid HTTP request body: Invalid input length: 1"},
        {"application_http_request", R"({"url":"@/","bodyBase64":"YQ"})", "invalid HTTP request body: Invalid padding"},
        {"application_http_request", R"({"url":"@/","bodyBase64":"Y!=="})", "invalid HTTP request body: Invalid symbol 33, offset 1."},
        {"application_http_request", R"({"url":"@/","bodyBase64":"YR=="})", "invalid HTTP request body: Invalid last symbol 82, offset 1."},
        {"application_http_request", R"({"url":"@/","headers":{"bad name":"x"}})", "HTTP request failed: builder error"},
        {"application_http_request", R"({"url":"@/","headers":{"":"x"}})", "HTTP request failed: builder error"},
        {"application_http_request", R"({"url":"@/","headers":{"x-a":"1\r\nx-b: 2"}})", "HTTP request failed: builder error"},
        {"application_http_request", R"({"url":"@/","headers":{"x-a":"\u007f"}})", "HTTP request failed: builder error"},
        {"application_http_request", R"({"url":"@/","headers":{"x-a":"ok","x-b":"\u0000"}})", "HTTP request failed: builder error"},
        // Host is the client's alone, in any case: behind a proxy it names the server reached.
        {"application_http_request", R"({"url":"@/","headers":{"Host":"127.0.0.1:4875"}})", "HTTP header Host cannot be set by an application"},
        {"application_http_request", R"({"url":"@/","headers":{"host":"localhost:4875"}})", "HTTP header Host cannot be set by an application"},
        {"application_http_request", R"({"url":"@/","headers":{"HOST":"x","x-a":"ok"}})", "HTTP header Host cannot be set by an application"},
        {"application_http_request", R"({"url":"@/","method":"POST","headers":{"hOsT":""}})", "HTTP header Host cannot be set by an application"},
    };
    for (const RefusedCase& c : cases) {
        std::string arguments = c.request;
        // Only the first "@" is replaced, so a row can name the server's origin once; rows without
        // it go through unchanged.
        if (auto at = arguments.find('@'); at != std::string::npos) arguments.replace(at, 1, server.origin());
        // The request is parsed here and written out again, so a row must be valid JSON, and a key
        // given twice would not survive the trip.
        const Reply reply = caller.call(c.command, Json{{"applicationId", c.application}, {"request", Json::parse(arguments)}}.dump());
        // The lines below dereference the refusal, so an accepted request has to end the test
        // here.
        ASSERT_TRUE(reply.refusal) << arguments;
        // The three dots are cut off before comparing, so whatever follows the stated beginning,
        // such as a position in the text, may vary.
        if (c.refusal.ends_with("...")) {
            EXPECT_TRUE(reply.refusal->starts_with(c.refusal.substr(0, c.refusal.size() - 3))) << *reply.refusal;
        } else {
            EXPECT_EQ(*reply.refusal, c.refusal) << arguments;
        }
    }
    EXPECT_TRUE(server.requests().empty());
}

// The headers that frame or route the message are the client's alone, in any case and whatever
// their value: the refusal names each in its usual spelling, and nothing is sent. Names that only
// look like them go out.
TEST_F(HttpCommands, HeadersThatFrameOrRouteTheMessageAreRefused) {
    // Left is the name as sent, right the spelling the refusal must use. The last rows show that
    // the whole "proxy-" prefix is refused, even with nothing after it, and that each part after a
    // hyphen gets its capital.
    const std::pair<const char*, const char*> refused[] = {
        {"hOST", "Host"},
        {"content-length", "Content-Length"},
        {"Transfer-encoding", "Transfer-Encoding"},
        {"CONNECTION", "Connection"},
        {"keep-Alive", "Keep-Alive"},
        {"upgrade", "Upgrade"},
        {"te", "TE"},
        {"TRAILER", "Trailer"},
        {"eXpect", "Expect"},
        {"proxy-connection", "Proxy-Connection"},
        {"PROXY-AUTHORIZATION", "Proxy-Authorization"},
        {"Proxy-x-forwarded-for", "Proxy-X-Forwarded-For"},
        {"proxy-", "Proxy-"},
    };
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    // The body is itself a complete request. Were "content-length: 0" sent along, a reader would
    // take the message as ending at its head and the body as the next request.
    for (const auto& [name, spelled] : refused) {
        const Reply reply = request({{"url", url("/")},
                                     {"method", "POST"},
                                     {"headers", {{"x-harmless", "1"}, {name, "0"}}},
                                     {"bodyBase64", text::base64_encode("GET / HTTP/1.1\r\n\r\n")}});
        // An empty optional never equals a text, so an accepted request fails here without being
        // dereferenced.
        EXPECT_EQ(reply.refusal, "HTTP header " + std::string(spelled) + " cannot be set by an application") << name;
    }
    // A refused name with a value that could not be sent is still refused as that header.
    EXPECT_EQ(request({{"url", url("/")}, {"headers", {{"Connection", "a\r\nb"}}}}).refusal,
              "HTTP header Connection cannot be set by an application");
    // This must come before the harmless request below, which does reach the server.
    EXPECT_TRUE(server.requests().empty());

    // Each name contains a refused one or comes close to it: "tea" goes on after "te", "Proxy"
    // lacks the hyphen, and "x-proxy-id" has the prefix in the wrong place. A check by substring
    // would refuse them.
    const Json harmless = {{"X-Host", "a"}, {"hostname", "b"}, {"Proxy", "c"}, {"x-proxy-id", "d"},
                           {"Content-Length-Hint", "e"}, {"Upgrade-Insecure-Requests", "1"}, {"tea", "f"}};
    const Reply sent = request({{"url", url("/")}, {"headers", harmless}});
    ASSERT_TRUE(sent.value) << sent.refusal.value_or("");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The record holds header names in lower case, so the name sent is lowered before comparing.
    // Counting matches, not just finding one, also catches a header sent twice.
    for (const auto& [name, value] : harmless.items()) {
        std::size_t found = 0;
        for (const auto& pair : seen[0]["headers"])
            if (pair[0] == text::lower_ascii(name) && pair[1] == value.get<std::string>()) ++found;
        EXPECT_EQ(found, 1u) << name;
    }
}

TEST_F(HttpCommands, AHeaderNameMayBeAsLongAs65535Bytes) {
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    // One byte over the limit gives the same text as a name with a forbidden character.
    EXPECT_EQ(request({{"url", url("/")}, {"headers", {{std::string(65536, 'n'), "v"}}}}).refusal,
              "HTTP request failed: builder error");
    EXPECT_TRUE(server.requests().empty());
    const Reply longest = request({{"url", url("/")}, {"headers", {{std::string(65535, 'N'), "v"}}}});
    // Whether a server takes a field that long is its own affair; the request was sent.
    EXPECT_NE(longest.refusal.value_or(""), "HTTP request failed: builder error");
}

// Both ends of the range must be accepted here; their neighbours 0 and 120001 are refused in the
// table above.
TEST_F(HttpCommands, TheTimeLimitRunsFromOneMillisecondTo120000) {
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    for (int limit : {1, 120000}) {
        const Reply reply = request({{"url", url("/")}, {"timeoutMs", limit}});
        // One millisecond may run out before the answer; the limit itself is accepted.
        if (reply.refusal) {
            EXPECT_TRUE(reply.refusal->starts_with("HTTP request failed: error sending request")) << *reply.refusal;
        }
        // Unlike a request, a probe must return a value even if its one millisecond runs out.
        const Reply probed = probe({{"url", url("/")}, {"timeoutMs", limit}});
        EXPECT_TRUE(probed.value) << probed.refusal.value_or("");
    }
    // A refusal would leave a null Json here, whose status is not 200, so the check fails without
    // touching an empty optional.
    EXPECT_EQ(request({{"url", url("/")}, {"timeoutMs", 120000}}).value.value_or(Json())["status"], 200);
}

// The limit counts decoded bytes: 16 * 1024 * 1024 = 16777216. Their Base64 text is longer,
// 22369624 characters, and must still be accepted.
TEST_F(HttpCommands, ARequestBodyMayBeExactly16MiBAndOneByteMoreIsNeverSent) {
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "stored"}}}));
    const std::string most(16777216, 'b');
    const Reply sent = request({{"url", url("/up")}, {"method", "PUT"}, {"bodyBase64", text::base64_encode(most)}});
    ASSERT_TRUE(sent.value) << sent.refusal.value_or("");
    EXPECT_EQ((*sent.value)["status"], 200);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // The recorded length is text, so it is compared with a string; the body's own size is checked
    // apart from it.
    EXPECT_EQ(seen[0]["content_length"], "16777216");
    EXPECT_EQ(seen[0]["body"].get<std::string>().size(), 16777216u);

    const Reply refused =
        request({{"url", url("/up")}, {"method", "PUT"}, {"bodyBase64", text::base64_encode(most + "b")}});
    EXPECT_EQ(refused.refusal, "HTTP request body exceeds 16777216 bytes");
    // The one request counted is the accepted one from above.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpCommands, AKeyGivenTwiceTakesItsLaterValue) {
    server.set_routes(Json::array({{{"prefix", "/"}, {"body", "ok"}}}));
    // The text is joined by hand because a Json object keeps a single value per key. The earlier
    // values would be refused if they counted: 5 is no URL text, and TRACE is not allowed.
    const std::string arguments = R"({"applicationId":"app.web","request":{"url":5,"url":")" + url("/twice") +
                                  R"(","headers":{"x-one":"first","x-one":"second"},"method":"TRACE","method":"PATCH"}})";
    const Reply reply = caller.call("application_http_request", arguments);
    ASSERT_TRUE(reply.value) << reply.refusal.value_or("");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["method"], "PATCH");
    EXPECT_EQ(seen[0]["target"], "/twice");
    // Collecting every x-one value shows a header sent twice as well as one with the wrong value.
    std::vector<std::string> one;
    for (const auto& pair : seen[0]["headers"]) {
        if (pair[0] == "x-one") one.push_back(pair[1].get<std::string>());
    }
    EXPECT_EQ(one, std::vector<std::string>{"second"});
}

}  // namespace
}  // namespace vantrel::sdk::http
