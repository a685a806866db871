// The start-up exchange as the session start runs it: its thread id or its error, or abandoned
// for the deadline, the server's shutdown or the page going away.
#include "subsystems/tov/agent/session/start/bootstrap_race.h"

#include <chrono>
#include <optional>
#include <string>

#include <boost/beast/websocket/error.hpp>
#include <gtest/gtest.h>

#include "runtime/blocking.h"
#include "subsystems/tov/agent/agent_session_fixture.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "support/event_wait.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using namespace std::chrono_literals;
using Outcome = ErrorOr<std::optional<std::string>>;

// An API-key login that the agent program completes; "thread/start" as `thread_start` says.
std::string script(std::string_view thread_start) {
    return R"({"methods": {"account/login/start": {"result": {"type": "apiKey"}, "actions": [{"send":)"
           R"( {"method": "account/login/completed", "params": {"success": true}}}]})" +
           std::string(thread_start.empty() ? "" : ", ") + std::string(thread_start) + "}}";
}
// The agent program never answers "thread/start".
const std::string kStuck = script(R"("thread/start": {})");

// Whether the page's next event is the server's close frame; data frames before it are skipped.
asio::awaitable<bool> closed_by_server(WsStreamPtr ws) {
    beast::get_lowest_layer(*ws).expires_after(agent_testing::kFrameBound);
    for (;;) {
        beast::flat_buffer buffer;
        auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
        if (ec) co_return ec == beast::websocket::error::closed;
    }
}

class BootstrapRace : public agent_testing::AgentSessionFixture {
protected:
    void SetUp() override {
        AgentSessionFixture::SetUp();
        rt::set_blocking_executor(runtime.blocking_executor());
        temp.write(session.session_folder / ".codex" / kLoginFile, "apiKey");
        session.api_key = "sk-test";
    }
    void TearDown() override {
        AgentSessionFixture::TearDown();
        rt::set_blocking_executor({});
    }

    rt::TaskHandle<Outcome> start(const std::string& fake_script, std::chrono::steady_clock::duration limit) {
        start_fake_agent_program(fake_script);
        return spawn(bootstrap_within(session, limit));
    }
};

TEST_F(BootstrapRace, GivesTheThreadOfAFinishedExchange) {
    auto outcome = finish(start(script(""), 60s));
    ASSERT_TRUE(outcome) << outcome.error().chain();
    EXPECT_EQ(*outcome, "thread-fake");
}

TEST_F(BootstrapRace, GivesTheExchangesOwnError) {
    auto outcome = finish(start(R"({"start": [{"exit": 0}]})", 60s));
    ASSERT_FALSE(outcome);
    EXPECT_NE(outcome.error().message, "");
    EXPECT_EQ(outcome.error().message.find("timed out"), std::string::npos) << outcome.error().message;
}

TEST_F(BootstrapRace, AnExchangePastItsDeadlineIsAbandoned) {
    auto outcome = finish(start(kStuck, 300ms));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message,
              "timed out waiting for codex-app-server to create a thread; check whether configured MCP servers "
              "start cleanly and avoid writing logs to stdout");
    // The abandoned exchange reads nothing more: the echo of a later message is still there for us.
    // On a loaded machine the deadline can pass before the login's replies were read; those lines
    // come first, and are skipped.
    ASSERT_TRUE(run(session.process->write_message(json::Value{{"id", 99}, {"method", "fake/echo"}})));
    std::optional<std::string> echoed;
    for (int line = 0; line < 8; ++line) {
        echoed = read_agent_line();
        ASSERT_TRUE(echoed) << "no echo from the agent program";
        if (echoed->find("\"id\":99") != std::string::npos) break;
    }
    EXPECT_NE(echoed->find("\"id\":99"), std::string::npos) << *echoed;
}

TEST_F(BootstrapRace, TheShutdownClosesThePageAndEndsTheExchange) {
    auto task = start(kStuck, 600s);
    signal_shutdown();
    EXPECT_TRUE(runtime.block_on(closed_by_server(page)));
    auto outcome = finish(std::move(task));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, "agent session shutdown during bootstrap");
}

TEST_F(BootstrapRace, ACloseFrameEndsTheExchangeWhileThePageKeepsItsConnection) {
    auto task = start(kStuck, 600s);
    ASSERT_TRUE(runtime.block_on(agent_testing::send_close_keeping_tcp(page)));
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return task.finished(); }));
    EXPECT_TRUE(runtime.block_on(agent_testing::close_answered(page)));
    auto outcome = finish(std::move(task));
    ASSERT_TRUE(outcome) << outcome.error().chain();
    EXPECT_EQ(*outcome, std::nullopt);
}

TEST_F(BootstrapRace, ThePageGoingAwayEndsTheExchangeWithoutAThread) {
    auto task = start(kStuck, 600s);
    runtime.block_on(agent_testing::drop(page));
    page.reset();
    auto outcome = finish(std::move(task));
    ASSERT_TRUE(outcome) << outcome.error().chain();
    EXPECT_EQ(*outcome, std::nullopt);
}

}  // namespace
}  // namespace vantrel::tov
