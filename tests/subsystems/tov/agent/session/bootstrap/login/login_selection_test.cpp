// The login step of a session, driven over a real WebSocket on loopback as a client page would:
// stored choices return at once, otherwise the page is asked and its choice is stored; an
// external login waits for its callback (handed over as tov-subsystem's host does) for a
// bounded time, and ends with the session or the socket.
#include "subsystems/tov/agent/session/bootstrap/login/login_selection.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/session/bootstrap/login/pending_logins.h"
#include "subsystems/tov/agent/session/connection.h"
#include "subsystems/tov/agent/session_record.h"
#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/server/local_files_support.h"
#include "subsystems/tov/agent/agent_socket_pair.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

// An upper limit for polling, not a delay: a wait that succeeds returns at its next check.
constexpr auto kBound = std::chrono::seconds(30);
using SelectionOutcome = ErrorOr<std::optional<std::string>>;
using agent_testing::connect_pair;
using agent_testing::drop;
using agent_testing::read_frame;
using agent_testing::write_frame;
using agent_testing::close_answered;
using agent_testing::send_close_keeping_tcp;

// There are two layers of failure: the task itself may end without a result, or the selection may
// return an error. The first is turned into an error of the selection's own type, so tests handle
// a single result. The handle is taken by value and so lives in the coroutine's frame while the
// join is suspended.
asio::awaitable<SelectionOutcome> join(rt::TaskHandle<SelectionOutcome> task) {
    auto ended = co_await task.join();
    if (!ended) co_return make_error("the selection task ended: " + ended.error().description);
    co_return std::move(*ended);
}

// Holds both ends of one connection: the selection runs on `server_`, while the test plays the
// page on `client_`. A test usually writes its stored files, calls start(), exchanges frames and
// takes the outcome once.
class LoginSelection : public ::testing::Test {
protected:
    void SetUp() override {
        rt::set_blocking_executor(runtime_.blocking_executor());
        auto pair = runtime_.block_on(connect_pair(runtime_.executor()));
        server_ = pair.server;
        client_ = pair.client;
        ASSERT_NE(server_, nullptr);
    }
    // The page goes away first, so the session's frame reader ends by itself before the runtime.
    void TearDown() override {
        // googletest runs TearDown even after a failed SetUp, and outcome() moves the handle away,
        // so there may be no selection left to abort and no client to drop.
        if (selection_.valid()) selection_.abort();
        if (client_) runtime_.block_on(drop(client_));
        // The connection was built on the server stream and goes before the fixture gives up its
        // own reference to that stream.
        connection_.reset();
        server_.reset();
        client_.reset();
        rt::set_blocking_executor({});
    }

    // Kept apart from SetUp so that a test can first store files and choose its limits, which a
    // selection may act on at once.
    void start(LoginSelectionOptions options = {}) {
        auto [tx, rx] = rt::oneshot<Shutdown>();
        // The sender is kept in the fixture so that a test can end the session at a moment it
        // picks.
        shutdown_.emplace(std::move(tx));
        connection_ = std::make_unique<SessionConnection>(server_, std::move(rx));
        // The strand keeps the task's steps from running at the same time on different runtime
        // threads. The task gets a raw pointer to the connection and references to fixture
        // members, so these must outlive it.
        selection_ = rt::spawn_on(rt::strand_of(server_->get_executor()),
                                  run_login_selection(connection_.get(), registry_, folder_, options));
    }
    std::optional<std::string> read() { return runtime_.block_on(read_frame(client_)); }
    // A fatal assertion in a helper returns from the helper only; the test body goes on after a
    // failed write.
    void send(std::string text, bool binary = false) {
        ASSERT_TRUE(runtime_.block_on(write_frame(client_, std::move(text), binary)));
    }
    // Moves the handle out, so it can be called once for each start().
    SelectionOutcome outcome() { return runtime_.block_on(join(std::move(selection_))); }
    // The page sends a close frame and keeps its connection: the selection ends without waiting
    // for the connection's end, and the close is answered.
    SelectionOutcome outcome_of_close_keeping_tcp() {
        EXPECT_TRUE(runtime_.block_on(send_close_keeping_tcp(client_)));
        // The end of the selection is checked before the page reads the answer to its close, so
        // the selection is shown to end without help from the page.
        EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return selection_.finished(); }));
        EXPECT_TRUE(runtime_.block_on(close_answered(client_)));
        return outcome();
    }
    // The path repeats `folder_` relative to the temporary folder, so both must change together.
    void put(std::string_view name, std::string_view text) {
        temp_.write(fs::path("ai") / "host" / ".codex" / name, text);
    }

    // What the server's sessions share; it outlives the runtime and its tasks.
    AgentRegistry registry_;
    rt::Runtime runtime_{2};
    vantrel::testing::TempDir temp_{"tov-login-selection"};
    fs::path folder_ = temp_ / "ai" / "host";
    WsStreamPtr server_;
    WsStreamPtr client_;
    // Empty until start(), because the sender exists only as one half of a channel made there.
    std::optional<ShutdownSender> shutdown_;
    std::unique_ptr<SessionConnection> connection_;
    rt::TaskHandle<SelectionOutcome> selection_;
};

// Frames are compared as whole text, so the order of the keys matters as well as their values.
const std::string kKeyMissingFrame = R"({"message":"key missing","type":"error"})";

// Each unusable frame gets its own answer and leaves the selection waiting, so a single connection
// can go through them all before a valid key ends it.
TEST_F(LoginSelection, WithoutAChoiceAsksThePageAndStoresItsTrimmedKey) {
    start();
    EXPECT_EQ(read(), kKeyMissingFrame);
    send(R"({"type":"api-key"})");
    EXPECT_EQ(read(), kKeyMissingFrame);
    send(R"({"type":"api-key","key":"   "})");
    EXPECT_EQ(read(), kKeyMissingFrame);
    send("[1,2]");
    EXPECT_EQ(read(), R"({"message":"expected api-key message","type":"error"})");
    send("binary", true);
    EXPECT_EQ(read(), R"({"message":"Binary websocket frames are not supported. Send text frames instead.","type":"error"})");
    // Written while the selection is already running: the snapshot that follows must reflect the
    // file, and a key of blanks counts as not logged in.
    put(kApiKeyFile, " ");
    send(R"({"type":"bridge/login/start","provider":"apiKey"})");
    EXPECT_EQ(read(), R"({"payload":{"loggedIn":false,"login":null,"provider":"apiKey"},"type":"bridge/login/snapshot"})")
        << "a blank key file";
    send(R"({"type":"api-key","key":"  sk-new \n"})");
    const auto key = outcome();
    ASSERT_TRUE(key) << key.error().chain();
    EXPECT_EQ(*key, "sk-new");
    // Accepting a key also records the provider. Both files hold the trimmed text, so "  sk-new
    // \n" is stored as "sk-new".
    EXPECT_EQ(test_support::read_file(login_state_path(folder_, kLoginFile)), "apiKey");
    EXPECT_EQ(test_support::read_file(login_state_path(folder_, kApiKeyFile)), "sk-new");
}

// Both stored files carry extra white space, which must not hide the choice or reach the returned
// key.
TEST_F(LoginSelection, AStoredKeyReturnsWithoutAWord) {
    put(kLoginFile, "apiKey\n");
    put(kApiKeyFile, " sk-stored ");
    start();
    EXPECT_EQ(outcome().value(), "sk-stored");
    send(R"({"type":"bridge/login/get"})");  // nobody answers any more: the socket is the session's
}

// The stored chatgpt login does not count while the provider is mcp, so the first snapshot says
// loggedIn false. A start request without a provider selects chatgpt, and then the same file
// supplies the login.
TEST_F(LoginSelection, ChatgptChosenWhileWaitingEndsWithoutAKey) {
    put(kLoginFile, "mcp");
    put(kChatgptFile, R"({"a":1})");
    start();  // another provider waits silently
    send(R"({"type":"bridge/login/get"})");
    EXPECT_EQ(read(), R"({"payload":{"loggedIn":false,"login":null,"provider":"mcp"},"type":"bridge/login/snapshot"})");
    send(R"({"type":"bridge/login/start"})");
    EXPECT_EQ(read(), R"({"payload":{"loggedIn":true,"login":{"a":1},"provider":"chatgpt"},"type":"bridge/login/snapshot"})");
    // An empty optional is a success without a key, distinct from the errors that end an
    // interrupted wait.
    EXPECT_EQ(outcome().value(), std::nullopt);
}

TEST_F(LoginSelection, ACloseFrameEndsTheWaitWhileThePageKeepsItsConnection) {
    start();
    // Reading this frame first makes sure that the selection has begun to ask before the close
    // arrives.
    EXPECT_EQ(read(), kKeyMissingFrame);
    const auto ended = outcome_of_close_keeping_tcp();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message, kClosedBeforeApiKey);
}

// A shutdown while the page is being asked gives the same error as a close by the page.
TEST_F(LoginSelection, TheShutdownEndsTheWait) {
    start();
    EXPECT_EQ(read(), kKeyMissingFrame);
    shutdown_->send(Shutdown{});
    const auto ended = outcome();

    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message, kClosedBeforeApiKey);
}

// Adds what an external login needs: a client registered for the folder, a template and a fake
// opener. Tests start a login, wait until it is pending, then end it in different ways.
class ExternalLogin : public LoginSelection {
protected:
    void SetUp() override {
        SKIP_WITHOUT_FAKE_OPENER();
        LoginSelection::SetUp();
        registry_.session_dirs.set(client_uuid_, folder_);
        // With a provider already stored the selection waits silently, so no "key missing" frame
        // comes ahead of the frames these tests read.
        put(kLoginFile, "okta");
    }
    void TearDown() override {
        registry_.session_dirs.remove(client_uuid_);
        LoginSelection::TearDown();
    }
    // The pending entry is made by the selection on the runtime's threads, so the test has to poll
    // for it. Running out of time returns false, which fails the test instead of hanging it.
    bool wait_for_pending() {
        for (auto deadline = std::chrono::steady_clock::now() + kBound; std::chrono::steady_clock::now() < deadline;) {
            if (registry_.logins.contains(client_uuid_)) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    std::string client_uuid_ = "6f1c0d2e-3b4a-4c5d-8e9f-a0b1c2d3e4f5";
    tov::testing::FakeOpener opener_{temp_ / "opened.log"};
    test_support::ScopedEnv template_{"VANTREL_LOGIN_URL", "https://login.example/?cb={callback}"};
};

TEST_F(ExternalLogin, TheCallbackLinkCompletesTheLoginAndTheWaitGoesOn) {
    start();
    // The provider is nested in `payload` here and stands at the top level in the other tests;
    // both forms start the login.
    send(R"({"type":"bridge/login/start","payload":{"provider":"okta"}})");
    ASSERT_TRUE(wait_for_pending());
    EXPECT_EQ(opener_.targets().size(), 1u);

    const std::string link = "vantrel://auth/okta?client_uuid=" + client_uuid_ + "&code=abc";
    // The foreign id is tried first, while the login is still pending, to show that it neither
    // matches nor uses up the entry of the real client.
    EXPECT_FALSE(registry_.logins.complete("00000000-0000-4000-8000-000000000000", link))
        << "a client without a pending login";
    EXPECT_TRUE(registry_.logins.complete(*login_callback_client(link), link));

    // The selection waits on: the page still chooses.
    send(R"({"type":"bridge/login/start","provider":"chatgpt"})");
    // This is the next frame after the callback, so the completed login sent none of its own
    // before it. No chatgpt login is stored here, and the choice still ends the selection without
    // a key.
    EXPECT_THAT(read(), ::testing::Optional(HasSubstr(R"("provider":"chatgpt")")));
    EXPECT_EQ(outcome().value(), std::nullopt);
}

TEST_F(ExternalLogin, AWaitWithoutCallbackEndsAfterItsTimeLimit) {
    // The short limit lets the wait expire quickly; no callback is ever delivered in this test.
    start({.external_login_limit = 200ms});
    send(R"({"type":"bridge/login/start","provider":"okta"})");
    EXPECT_EQ(read(), R"({"payload":{"message":"login callback was not received"},"type":"bridge/login/error"})");
    const auto ended = outcome();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message, kLoginCallbackNotReceived);
    // The entry must be gone once the wait is over, or a late callback would still find a login to
    // complete.
    EXPECT_FALSE(registry_.logins.contains(client_uuid_));
}

TEST_F(ExternalLogin, TheShutdownAndTheSocketEndTheWait) {
    start();
    send(R"({"type":"bridge/login/start","provider":"okta"})");
    ASSERT_TRUE(wait_for_pending());
    shutdown_->send(Shutdown{});
    // The page is still connected, so it is told about the ended wait. During an external login a
    // shutdown gives the callback error, not the one used while the page is being asked for a key.
    EXPECT_EQ(read(), R"({"payload":{"message":"login callback was not received"},"type":"bridge/login/error"})");
    EXPECT_EQ(outcome().error().message, kLoginCallbackNotReceived);
    EXPECT_FALSE(registry_.logins.contains(client_uuid_));
}

TEST_F(ExternalLogin, ClosingTheSocketEndsTheWait) {
    start();
    send(R"({"type":"bridge/login/start","provider":"okta"})");
    ASSERT_TRUE(wait_for_pending());
    // The stream is passed as a parameter, which the coroutine's frame keeps, whereas a capture
    // would live in the temporary lambda. The tuple form delivers a close error as a value, so it
    // does not throw into the test.
    runtime_.block_on([](WsStreamPtr ws) -> asio::awaitable<void> {
        co_await ws->async_close(beast::websocket::close_code::normal, asio::as_tuple(asio::use_awaitable));
    }(client_));
    const auto ended = outcome();
    ASSERT_FALSE(ended);
    EXPECT_FALSE(registry_.logins.contains(client_uuid_));
}

// Unlike a full close, the TCP connection stays open here, so the close frame alone has to end the
// wait and remove the entry.
TEST_F(ExternalLogin, ACloseFrameEndsTheWaitWhileThePageKeepsItsConnection) {
    start();
    send(R"({"type":"bridge/login/start","provider":"okta"})");
    ASSERT_TRUE(wait_for_pending());
    EXPECT_FALSE(outcome_of_close_keeping_tcp());
    EXPECT_FALSE(registry_.logins.contains(client_uuid_));
}

TEST_F(ExternalLogin, TheShutdownEndsTheSelectionWhileTheOpenerHasNotReturned) {
    const fs::path release = temp_ / "release-opener";
    // Keeps the fake opener running until the release file exists, which makes "not yet returned"
    // a state the test controls.
    test_support::ScopedEnv hold{"FAKE_OPENER_HOLD", release.string()};
    start();
    send(R"({"type":"bridge/login/start","provider":"okta"})");
    // The target is logged before the opener starts to hold, so one entry means that it is
    // running.
    ASSERT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return opener_.targets().size() == 1; }));
    shutdown_->send(Shutdown{});
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return selection_.finished(); }))
        << "the selection waits for the opener";
    // Released only after the selection was seen to finish; an earlier release would let the
    // opener return and prove nothing.
    temp_.write("release-opener", "");
    EXPECT_EQ(read(), R"({"payload":{"message":"login callback was not received"},"type":"bridge/login/error"})");
    EXPECT_EQ(outcome().error().message, kLoginCallbackNotReceived);
    // The opener must see its release before the folder that holds it goes with the test.
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit,
                                         [&] { return fs::exists(temp_ / "release-opener.released"); }));
}

// Cancelling looks to the page like a callback that never came, and it ends the selection with an
// error, whereas a completed callback lets it go on.
TEST_F(ExternalLogin, ALogoutCancelsThePendingLogin) {
    start();
    send(R"({"type":"bridge/login/start","provider":"okta"})");
    ASSERT_TRUE(wait_for_pending());
    registry_.logins.cancel(client_uuid_);
    EXPECT_EQ(read(), R"({"payload":{"message":"login callback was not received"},"type":"bridge/login/error"})");
    EXPECT_EQ(outcome().error().message, kLoginCallbackNotReceived);
}

// A link counts only with the vantrel scheme, the auth host, a single path segment and a
// client_uuid that is not empty; the position of that parameter does not matter. The refusal of
// "a/b" fits the way callbacks are built, where a slash in a provider is written as %2F.
TEST(LoginCallbackClient, IsTheClientUuidOfAnAuthLink) {
    EXPECT_EQ(login_callback_client("vantrel://auth/okta?client_uuid=abc&code=1"), "abc");
    EXPECT_EQ(login_callback_client("vantrel://auth/okta?code=1&client_uuid=abc"), "abc");
    EXPECT_EQ(login_callback_client("vantrel://auth/okta?client_uuid="), std::nullopt);
    EXPECT_EQ(login_callback_client("vantrel://auth/okta"), std::nullopt);
    EXPECT_EQ(login_callback_client("vantrel://other/okta?client_uuid=abc"), std::nullopt);
    EXPECT_EQ(login_callback_client("https://auth/okta?client_uuid=abc"), std::nullopt);
    EXPECT_EQ(login_callback_client("vantrel://auth/a/b?client_uuid=abc"), std::nullopt);
    EXPECT_EQ(login_callback_client("not a link"), std::nullopt);
}

}  // namespace
}  // namespace vantrel::tov
