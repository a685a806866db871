// The running session over a real "/agent" socket on loopback with the fake agent program: the
// page's frames become turns, steers, interrupts, JSON-RPC messages and the session's own answers;
// the agent program's lines reach the page; the page, the shutdown and the agent program's end
// each end the loop their own way.
#include "subsystems/tov/agent/session/session_loop.h"

#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/error.hpp>
#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/task.h"
#include "runtime/test_support.h"
#include "subsystems/tov/agent/agent_socket_pair.h"
#include "subsystems/tov/agent/log_capture.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/session/connection.h"
#include "subsystems/tov/agent/session_record.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace fs = std::filesystem;
using agent_testing::connect_pair;
using agent_testing::drop;
using agent_testing::read_frame;
using agent_testing::write_frame;

// The agent program answers every turn request with the request line as it arrived, and never
// reports a turn's start or end.
constexpr const char* kEchoTurns =
    R"({"methods":{"turn/start":{"echo":true},"turn/steer":{"echo":true},"turn/interrupt":{"echo":true}}})";
constexpr const char* kEchoRequest = R"({"id":99,"method":"fake/echo"})";

asio::awaitable<ErrorOr<void>> join(rt::TaskHandle<ErrorOr<void>> task) {
    auto ended = co_await task.join();
    if (!ended) co_return make_error("the loop task ended: " + ended.error().description);
    co_return std::move(*ended);
}

// How the page's side ended: a close frame from the session, or anything else.
asio::awaitable<bool> closed_by_session(WsStreamPtr ws, int* frames_before) {
    for (;;) {
        beast::get_lowest_layer(*ws).expires_after(agent_testing::kFrameBound);
        beast::flat_buffer buffer;
        auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
        if (ec) co_return ec == beast::websocket::error::closed;
        ++*frames_before;
    }
}

asio::awaitable<bool> ping_then_echo(WsStreamPtr ws, std::string* pong) {
    ws->control_callback([pong](beast::websocket::frame_type kind, beast::string_view payload) {
        if (kind == beast::websocket::frame_type::pong) *pong = std::string(payload);
    });
    auto [ec] = co_await ws->async_ping(beast::websocket::ping_data("p-1 x"), asio::as_tuple(asio::use_awaitable));
    co_return !ec;
}

class SessionLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // As the server does: a write to a child that has gone is an error, not the end.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved_pipe_), 0);
        connect();
        fs::create_directories(folder_ / ".codex");
    }
    void connect() {
        auto pair = runtime_.block_on(connect_pair(runtime_.executor()));
        server_ = pair.server;
        client_ = pair.client;
        ASSERT_NE(server_, nullptr);
    }
    // After the loop has ended: the agent program is stopped and the page's side dropped, so
    // that the next start() works on a new pair.
    void end_session() {
        runtime_.block_on(session_.process->shutdown());
        session_.process.reset();
        session_.connection.reset();
        runtime_.block_on(drop(client_));
        server_.reset();
        client_.reset();
    }
    void TearDown() override {
        if (loop_.valid()) {
            loop_.abort();
            (void)runtime_.block_on(loop_.join());  // over before the agent program is stopped
        }
        if (client_) runtime_.block_on(drop(client_));
        if (session_.process) runtime_.block_on(session_.process->shutdown());
        session_.connection.reset();
        server_.reset();
        client_.reset();
        ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
    }

    // Starts the loop with the fake agent program under `script` (none for its own answers);
    // `turn`, when given, is the turn already running.
    void start(std::string script = "", std::optional<std::string> turn = std::nullopt) {
        AppServerCommand command{.program = VANTREL_FAKE_CODEX_APP_SERVER,
                                 .args = {"--listen", "stdio://"},
                                 .working_folder = folder_};
        if (!script.empty()) command.env.emplace_back("FAKE_CODEX_SCRIPT", temp_.write("script.json", script).string());
        auto process = AppServerProcess::spawn(server_->get_executor(), command);
        ASSERT_TRUE(process) << process.error().chain();
        session_.process.emplace(std::move(*process));
        auto [tx, rx] = rt::oneshot<Shutdown>();
        shutdown_.emplace(std::move(tx));
        session_.connection = std::make_unique<SessionConnection>(server_, std::move(rx));
        session_.session_folder = folder_;
        session_.thread_id = "thread-fake";
        session_.current_turn_id = std::move(turn);
        loop_ = rt::spawn_on(rt::strand_of(server_->get_executor()), run_agent_session_loop(session_));
    }

    std::optional<std::string> read() { return runtime_.block_on(read_frame(client_)); }
    json::Value read_json() {
        auto text = read();
        EXPECT_TRUE(text) << "no frame came";
        auto value = json::Value::parse(text.value_or("null"), nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << *text;
        return value;
    }
    // The request the loop wrote, as the echoing agent program answered it.
    json::Value request_seen() {
        const auto answer = read_json();
        const json::Value::json_pointer line("/result/line");
        EXPECT_TRUE(answer.contains(line)) << answer.dump();
        return answer.contains(line) ? json::Value::parse(answer.at(line).get<std::string>()) : json::Value();
    }
    void send(std::string text, bool binary = false) {
        ASSERT_TRUE(runtime_.block_on(write_frame(client_, std::move(text), binary)));
    }
    // Nothing reached the agent program between the last request and this one: its answer is
    // the next frame.
    void expect_echo_next() {
        send(kEchoRequest);
        EXPECT_EQ(read_json()["id"], 99);
    }
    ErrorOr<void> outcome() { return runtime_.block_on(join(std::move(loop_))); }
    void put(std::string_view name, std::string_view text) {
        test_support::write_file(login_state_path(folder_, name), text);
    }

    rt::testing::Watchdog watchdog_{std::chrono::seconds(120)};
    rt::Runtime runtime_{2};
    vantrel::testing::TempDir temp_{"tov-session-loop"};
    fs::path folder_ = temp_ / "ai" / "host";
    WsStreamPtr server_;
    WsStreamPtr client_;
    std::optional<ShutdownSender> shutdown_;
    AgentSession session_;
    rt::TaskHandle<ErrorOr<void>> loop_;
    struct sigaction saved_pipe_ {};
};

TEST_F(SessionLoop, ATurnGoesToTheAgentProgramAndItsLinesComeBack) {
    start();
    send("hello");
    const auto answer = read_json();
    EXPECT_EQ(answer["id"], 6);
    EXPECT_EQ(answer["result"]["turn"]["id"], "turn-1");
    EXPECT_EQ(read_json()["method"], "turn/started");
    EXPECT_EQ(read_json()["method"], "turn/completed");
    send("again");
    EXPECT_EQ(read_json()["id"], 7);
}

TEST_F(SessionLoop, TextIsTurnInputAsItCameAndEveryTextBeforeTheTurnStartsAStart) {
    start(kEchoTurns);
    const std::vector<std::string> inputs = {"   ", "", " two words \n", R"({"type":"unknown"})", "Abort", "INTERRUPT"};
    std::uint64_t id = kFirstSessionRequestId;
    for (const auto& input : inputs) {
        send(input);
        const auto request = request_seen();
        EXPECT_EQ(request["id"], id++) << input;
        EXPECT_EQ(request["method"], "turn/start") << input;
        EXPECT_EQ(json::write(request["params"]),
                  json::write(json::Value{{"input", json::Value::array({{{"text", input}, {"type", "text"}}})},
                                          {"threadId", "thread-fake"}}))
            << input;
    }
}

TEST_F(SessionLoop, TextSteersTheRunningTurn) {
    start(kEchoTurns, "turn-A");
    send(" more ");
    const auto request = request_seen();
    EXPECT_EQ(request["method"], "turn/steer");
    EXPECT_EQ(request["id"], 6);
    EXPECT_EQ(json::write(request["params"]),
              R"({"expectedTurnId":"turn-A","input":[{"text":" more ","type":"text"}],"threadId":"thread-fake"})");
}

TEST_F(SessionLoop, InterruptsOfTheRunningTurn) {
    start(kEchoTurns, "turn-A");
    std::uint64_t id = kFirstSessionRequestId;
    for (const char* text : {"interrupt", " /abort\n", R"({"command":"abort"})",
                             R"({"type":"bridge/interrupt","method":"turn/start"})"}) {
        send(text);
        const auto request = request_seen();
        EXPECT_EQ(request["method"], "turn/interrupt") << text;
        EXPECT_EQ(request["id"], id++) << text;
        EXPECT_EQ(json::write(request["params"]), R"({"threadId":"thread-fake","turnId":"turn-A"})") << text;
    }
}

TEST_F(SessionLoop, AnInterruptWithoutATurnIsAnsweredAndWritesNothing) {
    start(kEchoTurns);
    for (const char* text : {"abort", R"({"type":"bridge/abort"})"}) {
        send(text);
        EXPECT_EQ(read(), R"({"message":"No active turn to interrupt.","type":"bridge/error"})") << text;
    }
    expect_echo_next();
}

TEST_F(SessionLoop, JsonRpcMessagesPassThroughReserialised) {
    start(kEchoTurns);
    send(R"( {"type":"unknown","method":"fake/echo","id":98,"params":{"b":1,"a":"x y"}} )");
    const auto answer = read_json();
    EXPECT_EQ(answer["id"], 98);
    EXPECT_EQ(answer["result"]["line"], R"({"id":98,"method":"fake/echo","params":{"a":"x y","b":1},"type":"unknown"})");
}

TEST_F(SessionLoop, ApiKeyRequestsReadAndStoreTheKey) {
    start(kEchoTurns);
    put(kApiKeyFile, " sk-stored \n");
    send(R"({"type":"bridge/openai-api-key/get"})");
    EXPECT_EQ(read(), R"({"payload":{"key":"sk-stored"},"type":"bridge/openai-api-key/snapshot"})");
    send(R"({"type":"bridge/openai-api-key/update","payload":"  sk-new  "})");
    EXPECT_EQ(read(), R"({"payload":{"key":"sk-new"},"type":"bridge/openai-api-key/snapshot"})");
    EXPECT_EQ(test_support::read_file(login_state_path(folder_, kApiKeyFile)), "sk-new");
    send(R"({"type":"bridge/openai-api-key/update","payload":{"other":1}})");
    EXPECT_EQ(read(), R"({"message":"bridge/openai-api-key/update requires a string key","type":"bridge/error"})");
    send(R"({"type":"bridge/openai-api-key/update","key":""})");
    EXPECT_EQ(read(), R"({"payload":{"key":""},"type":"bridge/openai-api-key/snapshot"})");
    send(R"({"type":"bridge/openai-api-key/get"})");
    EXPECT_EQ(read(), R"({"message":"openai api key missing","type":"bridge/error"})");
    expect_echo_next();
}

TEST_F(SessionLoop, AnApiKeyFrameIsStoredAndNeverReachesTheAgentProgram) {
    start(kEchoTurns);
    send(R"({"type":"api-key","key":" sk-page "})");
    EXPECT_EQ(read(), R"({"payload":{"key":"sk-page"},"type":"bridge/openai-api-key/snapshot"})");
    EXPECT_EQ(test_support::read_file(login_state_path(folder_, kApiKeyFile)), "sk-page");
    send(R"({"type":"api-key","payload":"sk-other"})");
    EXPECT_EQ(read(), R"({"message":"bridge/openai-api-key/update requires a string key","type":"bridge/error"})");
    expect_echo_next();
}

TEST_F(SessionLoop, ConfigurationAndLoginRequestsAreAnswered) {
    start(kEchoTurns);
    test_support::write_file(folder_ / ".codex" / "config.toml", "model = \"a\"\n");
    send("\n  {\"type\":\"bridge/config/get\"}  \n");
    EXPECT_EQ(read(), R"({"capabilities":{"mcpOAuthBrowser":true},"mode":"full","payload":{"model":"a"},)"
                      R"("type":"bridge/config/snapshot"})");
    send("\t{\"type\":\"bridge/config/update\",\"payload\":{\"effort\":\"low\"}}\r\n");
    EXPECT_EQ(read(), R"({"mode":"patch","payload":{"effort":"low","model":"a"},"type":"bridge/config/snapshot"})");
    send(R"({"type":"bridge/config/update","payload":5})");
    EXPECT_EQ(read(), R"({"message":"bridge/config/update requires an object payload or config value","type":"bridge/error"})");
    put(kLoginFile, "apiKey");
    put(kApiKeyFile, "sk");
    send(R"({"type":"bridge/login/get"})");
    EXPECT_EQ(read(), R"({"payload":{"loggedIn":true,"login":null,"provider":"apiKey"},"type":"bridge/login/snapshot"})");
    expect_echo_next();
}

TEST_F(SessionLoop, McpAuthorisationProblemsAreAnsweredInTheOpenedFrame) {
    start(kEchoTurns);
    send(R"(  {"type":"bridge/mcp/oauth/open"} )");
    EXPECT_EQ(read(), R"({"id":null,"payload":{"error":"MCP login requires an authorization URL","success":false},)"
                      R"("type":"bridge/mcp/oauth/opened"})");
    for (const char* url : {"ftp://host/x", "https://user:pw@host/x"}) {
        send(json::write(json::Value{{"id", {{"n", 5}}}, {"type", "bridge/mcp/oauth/open"}, {"url", url}}));
        EXPECT_EQ(read(), R"({"id":{"n":5},"payload":{"error":"MCP authorization requires an HTTP or HTTPS URL )"
                          R"(without embedded credentials","success":false},"type":"bridge/mcp/oauth/opened"})")
            << url;
    }
    send(R"({"id":"a","type":"bridge/mcp/oauth/open","url":"not a url"})");
    EXPECT_EQ(read(), R"({"id":"a","payload":{"error":"invalid MCP authorization URL","success":false},)"
                      R"("type":"bridge/mcp/oauth/opened"})");
    expect_echo_next();
}

TEST_F(SessionLoop, BinaryFramesAreRefusedAndPingsAnsweredWithoutALogLine) {
    testing::LogCapture capture;
    start(kEchoTurns);
    send("bytes", true);
    EXPECT_EQ(read(), R"({"message":"Binary websocket frames are not supported. Send text frames instead.",)"
                      R"("type":"bridge/error"})");
    std::string pong;
    ASSERT_TRUE(runtime_.block_on(ping_then_echo(client_, &pong)));
    expect_echo_next();  // the pong arrives while the page reads
    EXPECT_EQ(pong, "p-1 x");
    const std::string log = capture.text();
    EXPECT_EQ(log.find("peer=agent-client message_type=bridge/error"), std::string::npos) << log;
    EXPECT_NE(log.find("direction=received peer=agent-client message_type=fake/echo message_id=99"),
              std::string::npos)
        << log;
}

TEST_F(SessionLoop, TheShutdownClosesTheSocketAndEndsNormally) {
    start(kEchoTurns);
    shutdown_->send(Shutdown{});
    int frames = 0;
    EXPECT_TRUE(runtime_.block_on(closed_by_session(client_, &frames)));
    EXPECT_EQ(frames, 0);
    const auto ended = outcome();
    EXPECT_TRUE(ended) << ended.error().chain();
}

TEST_F(SessionLoop, TheShutdownIsNotStarvedByAFloodingAgentProgram) {
    constexpr int kLines = 100000;
    start(R"({"start":[{"produce":{"count":100000,"line":"{\"method\":\"noise\"}"}}]})");
    shutdown_->send(Shutdown{});
    int frames = 0;
    EXPECT_TRUE(runtime_.block_on(closed_by_session(client_, &frames)));
    EXPECT_LT(frames, kLines);
    EXPECT_TRUE(outcome());
}

TEST_F(SessionLoop, ThePageGoingAwayEndsNormally) {
    for (bool with_close : {true, false}) {
        SCOPED_TRACE(with_close ? "close frame" : "dropped");
        if (!server_) connect();
        start(kEchoTurns);
        if (with_close) {
            runtime_.block_on([](WsStreamPtr ws) -> asio::awaitable<void> {
                co_await ws->async_close(beast::websocket::close_code::normal, asio::as_tuple(asio::use_awaitable));
            }(client_));
        } else {
            runtime_.block_on(drop(client_));
        }
        const auto ended = outcome();
        EXPECT_TRUE(ended) << ended.error().chain();
        end_session();
    }
}

TEST_F(SessionLoop, TheAgentProgramsEndOrBadOutputEndsTheLoopWithAnError) {
    struct Case {
        const char* script;
        const char* chain;
    };
    const std::vector<Case> cases = {
        {R"({"start":[{"exit":0}]})", "codex-app-server exited and closed stdout"},
        {R"({"start":[{"stdout_hex":"ff0a"}]})", "failed reading app-server stdout: stream did not contain valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        if (!server_) connect();
        start(c.script);
        const auto ended = outcome();
        ASSERT_FALSE(ended);
        EXPECT_EQ(ended.error().chain(), c.chain);
        end_session();
    }
}

}  // namespace
}  // namespace vantrel::tov
