// The page's init message on "/agent", driven over a real WebSocket on loopback: what is let
// pass or refused before it, how it is read, and what it does to the request context.
#include "subsystems/tov/agent/session/start/init_message.h"

#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/task.h"
#include "subsystems/tov/agent/agent_socket_pair.h"
#include "subsystems/tov/agent/log_capture.h"
#include "subsystems/tov/agent/session/connection.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
using ::testing::HasSubstr;
using agent_testing::connect_pair;
using agent_testing::drop;
using agent_testing::read_frame;
using agent_testing::write_frame;

// Each fixture test runs receive_init_message on the server end of a loopback WebSocket pair,
// plays the page by hand on the client end, then joins the task to see both its outcome and the
// request context it leaves. SetUp spawns that wait before the test body begins, so frames, a
// shutdown or a closing page all meet a task that is already under way. The result can be taken
// once per test, since taking it moves the task handle out of the fixture. Reading the JSON itself
// is tested apart from all this, without a socket.
struct Received {
    ErrorOr<void> outcome;
    AgentRequestContext context;
};

// The context is held by value in this coroutine's frame for the whole wait, and is returned with
// whatever the call changed in it, also when the outcome is an error. The connection is a bare
// pointer and has to outlive the task.
asio::awaitable<Received> receive(SessionConnection* connection, AgentRequestContext context) {
    auto outcome = co_await receive_init_message(*connection, context);
    co_return Received{std::move(outcome), std::move(context)};
}

// A task that did not run to its end is turned into a failed outcome with an empty context, so a
// test reports the reason through its ordinary check of the outcome.
asio::awaitable<Received> join(rt::TaskHandle<Received> task) {
    auto ended = co_await task.join();
    if (!ended) co_return Received{make_error("the wait ended: " + ended.error().description), {}};
    co_return std::move(*ended);
}

// as_tuple hands the error back as a value instead of throwing it into the coroutine. A ping
// payload may hold at most 125 bytes.
asio::awaitable<bool> ping(WsStreamPtr ws, std::string payload) {
    auto [ec] = co_await ws->async_ping(boost::beast::websocket::ping_data(payload), asio::as_tuple(asio::use_awaitable));
    co_return !ec;
}

// The tests compare against these values to tell what came from the upgrade request and what the
// init message replaced.
const AgentRequestContext kUpgrade{.server_url = "http://127.0.0.1:1420",
                                   .cookie = "sys_sesid=from-upgrade",
                                   .client_uuid = "page-uuid",
                                   .agent_uuid = "agent-uuid"};

class InitMessage : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, which is why TearDown
    // checks the task and the client before it uses them.
    void SetUp() override {
        auto pair = runtime_.block_on(connect_pair(runtime_.executor()));
        server_ = pair.server;
        client_ = pair.client;
        ASSERT_NE(server_, nullptr);
        auto [tx, rx] = rt::oneshot<Shutdown>();
        // The fixture keeps the sending half, because dropping it would end the receiver's wait
        // without a value.
        shutdown_.emplace(std::move(tx));
        connection_ = std::make_unique<SessionConnection>(server_, std::move(rx));
        // The runtime has two threads and a WebSocket stream must not be used by two of them at
        // once, so the wait runs on the strand of the server socket's executor.
        wait_ = rt::spawn_on(rt::strand_of(server_->get_executor()), receive(connection_.get(), kUpgrade));
    }
    // The task holds a pointer to the connection, so it is told to stop before the connection is
    // destroyed.
    void TearDown() override {
        if (wait_.valid()) wait_.abort();
        if (client_) runtime_.block_on(drop(client_));
        connection_.reset();
    }

    // A failed ASSERT in a helper leaves only the helper; the test goes on and fails again at its
    // next check.
    void send(std::string text, bool binary = false) {
        ASSERT_TRUE(runtime_.block_on(write_frame(client_, std::move(text), binary)));
    }
    std::optional<std::string> read() { return runtime_.block_on(read_frame(client_)); }
    Received result() { return runtime_.block_on(join(std::move(wait_))); }

    // Declared first and so destroyed last, after the sockets, the connection and the task that
    // run on it.
    rt::Runtime runtime_{2};
    WsStreamPtr server_;
    WsStreamPtr client_;
    std::optional<ShutdownSender> shutdown_;
    std::unique_ptr<SessionConnection> connection_;
    rt::TaskHandle<Received> wait_;
};

TEST_F(InitMessage, PingsAndBinaryFramesBeforeItAreLetPassAndItsCookieReplacesTheUpgradesOne) {
    testing::LogCapture log;
    ASSERT_TRUE(runtime_.block_on(ping(client_, "are you there")));
    send("\x01\x02", true);
    // Waiting for this reply shows that the binary frame was answered without ending the session,
    // before the init message is sent.
    EXPECT_EQ(read(),
              R"({"message":"Binary websocket frames are not supported. Send a text init message instead.","type":"bridge/error"})");
    send(R"({"type":"init","cookie":"a=1; sys_sesid=from-init","extra":[1]})");
    auto received = result();
    ASSERT_TRUE(received.outcome) << received.outcome.error().chain();
    // Only the session pair is kept: "a=1; sys_sesid=from-init" loses its first part.
    EXPECT_EQ(received.context.cookie, "sys_sesid=from-init");
    EXPECT_EQ(received.context.server_url, kUpgrade.server_url);
    const auto text = log.text();
    EXPECT_THAT(text, HasSubstr("AGENT_HANDLER: init message received"));
    EXPECT_THAT(text, HasSubstr("has_cookie=true"));
    EXPECT_THAT(text, HasSubstr("client_uuid=page-uuid"));
    EXPECT_THAT(text, HasSubstr("direction=sent peer=agent-client message_type=bridge/error")) << text;
    EXPECT_THAT(text, HasSubstr("direction=received peer=agent-client message_type=init")) << text;
    EXPECT_EQ(text.find("from-init"), std::string::npos) << "the cookie stays out of the log";
}

TEST_F(InitMessage, ACookieThatNormalisesToNothingKeepsTheUpgradesOne) {
    // A null cookie is read as no cookie, whereas a number in its place is a parse error.
    send(R"({"type":"init","cookie":null})");
    auto received = result();
    ASSERT_TRUE(received.outcome) << received.outcome.error().chain();
    EXPECT_EQ(received.context.cookie, "sys_sesid=from-upgrade");
}

TEST_F(InitMessage, AMessageOfAnotherShapeEndsTheSession) {
    send(R"({"type":"api-key","key":"k"})");
    auto received = result();
    ASSERT_FALSE(received.outcome);
    EXPECT_EQ(received.outcome.error().message, "expected first agent websocket message to be type=init");
}

TEST(ReadInitMessage, ReadsStrictlyAndKeepsTheReadersError) {
    struct Case {
        const char* text;
        std::string cause;
    };
    // Columns count from 1 and name the last character read. In the second text the closing brace
    // is character 14; in the last one the 5 is character 25.
    const Case cases[] = {
        {"not json", "expected ident at line 1 column 2"},
        {R"({"cookie":"c"})", "missing field `type` at line 1 column 14"},
        {R"({"type":"init","type":"init"})", "duplicate field `type` at line 1 column 28"},
        {R"({"type":"init","cookie":5})", "invalid type: integer `5`, expected a string at line 1 column 25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The result of json::parse goes in unchecked, so broken JSON and wrong fields both come
        // out under the same outer message, with the detail in the cause.
        auto parsed = read_init_message(json::parse(c.text));
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message, "failed to parse agent init message");
        ASSERT_TRUE(parsed.error().cause);
        EXPECT_EQ(parsed.error().cause->message, c.cause);
    }
    auto plain = read_init_message(json::parse(R"({"type":"init"})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->cookie, std::nullopt);
}

TEST_F(InitMessage, EndsWhenTheServerStopsFirst) {
    shutdown_->send(Shutdown{});
    auto received = result();
    ASSERT_FALSE(received.outcome);
    EXPECT_EQ(received.outcome.error().message, "agent websocket closed before init message was received");
}

TEST_F(InitMessage, EndsWhenThePageClosesFirst) {
    runtime_.block_on(drop(client_));
    // Clearing the pointer keeps TearDown from dropping the same client a second time.
    client_.reset();
    auto received = result();
    ASSERT_FALSE(received.outcome);
    EXPECT_EQ(received.outcome.error().message, "agent websocket closed before init message was received");
}

}  // namespace
}  // namespace vantrel::tov
