// The screen protocol against the fake Ostrel server: requests as they arrive on the wire, and
// what the client makes of the replies.
#include "api/protocol/screen_protocol.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "api/protocol/key_form.h"
#include "api/protocol/protocol_texts.h"
#include "fakes/ostrel_server/fake_ostrel_server_process.h"
#include "protocol_test_support.h"
#include "support/temp_dir.h"

namespace tuiostrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::drain;
using test::field;
using test::make_app;

// Drives sign_on, fetch_data, send_ping and send_close against a fake server process and checks
// both ends of each exchange. A script tells the server which replies to give, the client call
// runs, and then the recorded requests show what was sent while the App shows what the reply
// changed: session, cursor, stored reply and ping flag. Tests of a running session put its id
// straight into the App, so that the recording starts with the request under test. FetchHooks let
// a test watch, fail or leave the loop that fetches repeated screens.
constexpr const char* kSession = "S-42";

// The [name, value] header pairs of a recorded request, as a lookup (names are lower case).
std::multimap<std::string, std::string> headers(const json& request) {
    // A multimap keeps a header that was sent twice as two entries, so a count of 1 in the tests
    // also rules out a duplicate.
    std::multimap<std::string, std::string> out;
    for (const auto& pair : request.at("headers")) out.emplace(pair.at(0), pair.at(1));
    return out;
}

// Each test gets its own fixture object and with it a new server, so neither scripts nor recorded
// requests carry over from one test to the next.
class ScreenProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<vantrel::test_support::FakeOstrelServer>(dir_.path(), json{{"session", kSession}});
    }
    // Ends the server while dir_, whose path it was given, still exists. The member order has the
    // same effect, because members are destroyed in reverse order of declaration.
    void TearDown() override {
        server_.reset();
    }

    // Replies are used in array order. Beside "reply" an entry can set "times" (0 repeats it
    // without end), an HTTP "status" or a pace in "drip_ms"; "raw" or "hold" stand in place of a
    // reply.
    void script_screens(const json& screens) const { server_->set_script({{"session", kSession}, {"screens", screens}}); }

    // An app that has signed on already.
    App signed_on_app() const {
        // Sets the id by hand instead of calling sign_on, which would add a request of its own and
        // shift the indexes into requests().
        App app = make_app(server_->origin());
        app.session = kSession;
        return app;
    }

    vantrel::testing::TempDir dir_{"ostrel-protocol"};
    std::unique_ptr<vantrel::test_support::FakeOstrelServer> server_;
};

TEST_F(ScreenProtocolTest, SignOnPostsAnEmptyFormAndTakesTheSession) {
    App app = make_app(server_->origin());
    ASSERT_TRUE(sign_on(app));
    EXPECT_EQ(app.session, kSession);

    auto requests = server_->requests();
    // ASSERT and not EXPECT, because the lines below index element 0 and must not run without it.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["target"], "/ostrel/ostrel.aspx");
    EXPECT_EQ(requests[0]["body"], "");
    auto sent = headers(requests[0]);
    EXPECT_EQ(sent.count("content-type"), 1u);
    EXPECT_EQ(sent.find("content-type")->second, "application/x-www-form-urlencoded");
    // No session exists before sign-on, so there is nothing a cookie could carry.
    EXPECT_EQ(sent.count("cookie"), 0u);
    EXPECT_EQ(sent.count("expect"), 0u);
    EXPECT_EQ(sent.count("user-agent"), 0u);
}

TEST_F(ScreenProtocolTest, ScreenRequestCarriesTheSessionInPathQueryAndCookie) {
    script_screens(json::array({{{"reply", {{"csrLin", 2}, {"csrCol", 10}}}}}));
    App app = signed_on_app();
    // A call without form pairs still sends the form content type, unlike a ping.
    ASSERT_TRUE(fetch_data(app, {}));

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["kind"], "screen");
    EXPECT_EQ(requests[0]["target"], "/S-42/ostrel/ostrel.aspx?session=S-42&func=&transLationMode=false");
    EXPECT_EQ(requests[0]["body"], "");
    auto sent = headers(requests[0]);
    EXPECT_EQ(sent.find("cookie")->second, "sys_sesid=S-42");
    EXPECT_EQ(sent.find("content-type")->second, "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.count("expect"), 0u);
    // Position holds the column first: "csrCol" 10 becomes x and "csrLin" 2 becomes y.
    EXPECT_EQ(app.cursor, (Position{10, 2}));
    // A reply without a "status" counts as a finished screen, and that turns pings on.
    EXPECT_TRUE(app.ping_enabled->load());
}

TEST_F(ScreenProtocolTest, KeyPostSendsTheChangedFieldsAndTheCursor) {
    script_screens(json::array({{{"reply", {{"status", "0"}}}}}));
    App app = signed_on_app();
    // The server's last known values. Both fields below differ from them, USER "new name & more"
    // against "old" and PW "secret" against a blank, so both belong in the form.
    app.reply = json::parse(R"({"input": [{"id": "USER", "dta": "old"}, {"id": "PW", "dta": ""}]})");
    // The space and the ampersand test the form encoding: sent as it is, the ampersand would end
    // the value and start another pair.
    app.fields = {field("USER", "new name & more"), field("PW", "secret", "27")};
    app.cursor = {12, 5};
    auto namer = [](const AppKeyCode&) { return std::string("Enter"); };
    Form form = build_key_form(app, AppKeyEvent{.code = {.kind = AppKeyCodeKind::Enter}}, namer);
    ASSERT_TRUE(fetch_data(app, form));

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["form"], (json{{"key", "ENTER"},
                                         {"ses2.win.USER", "new name & more"},
                                         {"ses2.win.PW", "secret"},
                                         {"csrCol", "12"},
                                         {"csrLin", "5"}}));
}

TEST_F(ScreenProtocolTest, RepeatedScreensAreDrawnEachTimeAndTheSameFormIsSentAgain) {
    // Three replies with status "-1" and then one with "0" make four requests: the first from the
    // call itself and three more because each "-1" asks for the screen again.
    script_screens(json::array({{{"reply", {{"status", "-1"}, {"csrLin", 1}}}, {"times", 3}},
                                {{"reply", {{"status", "0"}, {"csrLin", 7}}}}}));
    App app = signed_on_app();
    std::vector<std::uint16_t> drawn_rows;
    FetchHooks hooks{.draw = [&](App& drawn) -> vantrel::ErrorOr<void> {
        // Pings stay off for as long as the server asks for repeats; the closing status "0" turns
        // them on.
        EXPECT_FALSE(drawn.ping_enabled->load());
        drawn_rows.push_back(drawn.cursor.y);
        return {};
    }};
    ASSERT_TRUE(fetch_data(app, {{"key", "ENTER"}, {"csrCol", "1"}, {"csrLin", "1"}}, hooks));

    EXPECT_EQ(drawn_rows, (std::vector<std::uint16_t>{1, 1, 1}));
    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& request : requests) EXPECT_EQ(request["body"], requests[0]["body"]);
    EXPECT_EQ(app.cursor.y, 7);
    EXPECT_TRUE(app.ping_enabled->load());
}

TEST_F(ScreenProtocolTest, AnEndlessRepeatCanBeLeft) {
    // With "times" 0 the server never sends a finishing status, so stop_requested is the only way
    // out of the loop in this test.
    script_screens(json::array({{{"reply", {{"status", "-1"}}}, {"times", 0}}}));
    App app = signed_on_app();
    int draws = 0;
    FetchHooks hooks{.draw = [&](App&) -> vantrel::ErrorOr<void> {
                         ++draws;
                         return {};
                     },
                     .stop_requested = [&] { return draws == 5; }};
    // Leaving on request is a success, not an error.
    ASSERT_TRUE(fetch_data(app, {}, hooks));
    EXPECT_EQ(draws, 5);
    // The stop is noticed after the fifth draw and before a sixth request goes out.
    EXPECT_EQ(server_->requests().size(), 5u);
    // The last reply was still a repeat, so nothing has turned pings on.
    EXPECT_FALSE(app.ping_enabled->load());
}

TEST_F(ScreenProtocolTest, AFailedDrawEndsTheRepeatWithItsError) {
    script_screens(json::array({{{"reply", {{"status", "-1"}}}, {"times", 0}}}));
    App app = signed_on_app();
    FetchHooks hooks{.draw = [](App&) -> vantrel::ErrorOr<void> { return vantrel::make_error("terminal gone"); }};
    auto result = fetch_data(app, {}, hooks);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "terminal gone");
    // The error comes back after the first draw, without another request, although the script
    // would go on repeating.
    EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(ScreenProtocolTest, CommandAndCloseRepliesPostToTheLoop) {
    // The first reply also has "csrLin" 9, to show that a command leaves the cursor and the fields
    // as they are.
    script_screens(json::array({{{"reply", {{"cmd", "CALL PGM(X)"}, {"cmdWait", "1"}, {"csrLin", 9}}}},
                                {{"reply", {{"close", false}}}}}));
    App app = signed_on_app();
    app.cursor = {3, 4};
    app.fields = {field("A", "a")};
    ASSERT_TRUE(fetch_data(app, {}));
    EXPECT_EQ(drain(app), (std::vector<AppMessage>{message::Pco{"CALL PGM(X)", true}}));
    EXPECT_EQ(app.cursor, (Position{3, 4}));
    EXPECT_EQ(app.fields.size(), 1u);

    // The value of "close" is false here and the session still ends: a boolean under that key is
    // enough. The first drain emptied the queue, so the next one holds the Quit alone.
    ASSERT_TRUE(fetch_data(app, {}));
    EXPECT_EQ(drain(app), (std::vector<AppMessage>{message::Quit{}}));
    EXPECT_EQ(app.reply, (json{{"close", false}}));
    EXPECT_FALSE(app.ping_enabled->load());
}

TEST_F(ScreenProtocolTest, AnErrorStatusWithAJsonBodyIsAScreenLikeAnyOther) {
    // This "status" stands beside "reply" and sets the HTTP status; the one inside a reply steers
    // the repeat loop.
    script_screens(json::array({{{"reply", {{"csrLin", 3}}}, {"status", 500}}}));
    App app = signed_on_app();
    ASSERT_TRUE(fetch_data(app, {}));
    EXPECT_EQ(app.cursor.y, 3);
}

TEST_F(ScreenProtocolTest, PingCarriesTheCookieButNoBodyAndCloseNoCookie) {
    App app = signed_on_app();
    ASSERT_TRUE(send_ping(app));
    // Gives no result to check, so the second recorded request is the proof that it went out.
    send_close(app);

    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["target"], "/S-42/ostrel/ostrel.aspx?session=S-42&ping=true");
    EXPECT_EQ(requests[0]["body"], "");
    auto ping = headers(requests[0]);
    EXPECT_EQ(ping.find("cookie")->second, "sys_sesid=S-42");
    EXPECT_EQ(ping.count("content-type"), 0u);
    EXPECT_EQ(ping.count("expect"), 0u);

    EXPECT_EQ(requests[1]["target"], "/S-42/ostrel/ostrel.aspx?session=S-42&func=&close=on");
    auto close = headers(requests[1]);
    EXPECT_EQ(close.count("cookie"), 0u);
    EXPECT_EQ(close.find("content-type")->second, "application/x-www-form-urlencoded");
}

TEST_F(ScreenProtocolTest, ABodyThatIsNotJsonFailsTheRequest) {
    script_screens(json::array({{{"raw", "<html>oops</html>"}}}));
    App app = signed_on_app();
    auto result = fetch_data(app, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, protocol_text::kDecodeBody);
    // The message is a fixed text, and the parser's own words with the position are in the cause,
    // which has to exist before the next line reads it.
    ASSERT_NE(result.error().cause, nullptr);
    EXPECT_NE(result.error().cause->message.find("at line 1 column"), std::string::npos) << result.error().cause->message;
}

TEST_F(ScreenProtocolTest, AReplyThatKeepsTricklingInEndsAtTheTotalTimeLimit) {
    // One byte every 50 ms: never idle, and the whole reply takes seconds.
    script_screens(json::array({{{"reply", {{"csrLin", 1}, {"padding", std::string(40, 'x')}}}, {"drip_ms", 50}}}));
    vantrel::net::ClientOptions options = http_client_options(false);
    // Checked before the value is replaced below; otherwise the test would pass even if the normal
    // options had no limit.
    ASSERT_TRUE(options.total_timeout.has_value()) << "requests have a total time limit";
    // The padding alone is 40 bytes, at 50 ms each 2000 ms, so the limit strikes long before the
    // reply is whole.
    options.total_timeout = std::chrono::milliseconds(300);
    options.environment = test::no_environment;
    App app = signed_on_app();
    // The limit is handed over when a client is built, so the App gets a new client.
    app.client = std::make_shared<const vantrel::net::HttpClient>(options);
    auto result = fetch_data(app, {});
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("timed out"), std::string::npos) << result.error().message;
}

TEST_F(ScreenProtocolTest, AQuitOfTheUserStopsAHeldRequestButNotTheCloseRequest) {
    script_screens(json::array({{{"hold", true}}}));
    App app = signed_on_app();
    // std::launch::async starts the call on a thread of its own; a deferred call would not begin
    // before get(), and the loop below would wait in vain. The thread uses app by reference, so
    // app has to outlive the future.
    auto fetching = std::async(std::launch::async, [&app] { return fetch_data(app, {}); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The quit must hit a transfer that is under way, so wait until the server has seen the
    // request. The deadline keeps a broken client from blocking the test run.
    while (server_->requests().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server_->requests().size(), 1u);

    app.quit_requested->store(true);
    auto stopped = fetching.get();
    ASSERT_FALSE(stopped);
    EXPECT_NE(stopped.error().message.find("the transfer was cancelled"), std::string::npos) << stopped.error().message;
    // The quit flag is still set at this point, and the close request has to get through in spite
    // of it.
    send_close(app);
    auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["kind"], "close");
}

// One reply that sign_on must refuse. The label becomes part of the test name, so it may hold only
// letters, digits and underscores.
struct SignOnFailure {
    const char* label;
    json script;
    std::string message;
};

class SignOnFails : public ScreenProtocolTest, public ::testing::WithParamInterface<SignOnFailure> {};

TEST_P(SignOnFails, WithItsReason) {
    server_->set_script(GetParam().script);
    App app = make_app(server_->origin());
    auto result = sign_on(app);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, GetParam().message);
    EXPECT_EQ(app.session, "");
}

// A missing session and one that is a number end with the same message; text that is not JSON
// already fails at decoding.
INSTANTIATE_TEST_SUITE_P(Replies, SignOnFails,
                         ::testing::Values(SignOnFailure{"NoSession", {{"sign_on", {{"id", "x"}}}}, std::string(protocol_text::kNoSession)},
                                         SignOnFailure{"SessionNotText", {{"sign_on", {{"session", 5}}}}, std::string(protocol_text::kNoSession)},
                                         SignOnFailure{"NotJson", {{"sign_on_raw", "welcome"}}, std::string(protocol_text::kDecodeBody)}),
                         [](const auto& info) { return std::string(info.param.label); });

// Certificates are verified unless the user opted out with --insecure.
TEST(ScreenProtocolTls, ASelfSignedServerNeedsTheOptOut) {
    // Built without the fixture, because this server needs the self-signed transport.
    const vantrel::testing::TempDir dir("ostrel-tls");
    vantrel::test_support::FakeOstrelServer server(
        dir.path(), json{{"session", kSession}}, vantrel::test_support::FakeOstrelServer::Transport::https_self_signed);
    ASSERT_TRUE(server.origin().starts_with("https://"));

    App verifying = make_app(server.origin());
    auto refused = sign_on(verifying);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("certificate"), std::string::npos) << refused.error().message;

    // The second argument is the opt-out; the server is the same one that was refused above.
    App insecure = make_app(server.origin(), true);
    auto accepted = sign_on(insecure);
    ASSERT_TRUE(accepted) << accepted.error().message;
    EXPECT_EQ(insecure.session, kSession);
    EXPECT_EQ(server.requests().size(), 1u);  // the refused client never sent its request
}

TEST(ScreenProtocolFailures, AnUnreachableServerAndABrokenSessionIdFail) {
    // No server is expected on port 1 of the loopback address, so the connection fails without
    // leaving the machine.
    App app = make_app("http://127.0.0.1:1");
    auto refused = sign_on(app);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("error sending request for url (http://127.0.0.1:1/ostrel/ostrel.aspx)"))
        << refused.error().message;

    // A session id that could smuggle a header in never gets as far as a request.
    app.session = "S\r\nX-Injected: 1";
    EXPECT_FALSE(send_ping(app));
    EXPECT_FALSE(fetch_data(app, {}));
    send_close(app);  // fails quietly
}

}  // namespace
}  // namespace tuiostrel
