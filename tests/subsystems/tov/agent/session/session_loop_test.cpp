// The running session over a real "/agent" socket on loopback with the fake agent program: the
// page's frames become turns, steers, interrupts, JSON-RPC messages and the session's own answers;
// the agent program's lines reach the page; the page, the shutdown and the agent program's end
// each end the loop their own way.
#include "subsystems/tov/agent/session/session_loop.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/error.hpp>
#include <gtest/gtest.h>

#include "subsystems/tov/agent/agent_session_fixture.h"
#include "subsystems/tov/agent/log_capture.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/session_record.h"
#include "support/event_wait.h"
#include "support/file_contents.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;

// The agent program answers "turn/start" and never reports a turn's start or end.
const json::Value kQuietTurns = json::Value::parse(R"({"methods":{"turn/start":{"result":{"turn":{"id":"turn-A"}}}}})");
// The agent program answers "turn/start" and reports that turn as started, never as completed.
const json::Value kRunningTurn = json::Value::parse(
    R"({"methods":{"turn/start":{"result":{"turn":{"id":"turn-A"}},)"
    R"("actions":[{"send":{"method":"turn/started","params":{"turn":{"id":"turn-A"}}}}]}}})");
// The session numbers its own requests upwards from 6, and no test here comes near 99, so the
// answer to this request cannot be mistaken for another.
constexpr const char* kEchoRequest = R"({"id":99,"method":"fake/echo"})";

// How the page's side ended: a close frame from the session, or anything else.
asio::awaitable<bool> closed_by_session(WsStreamPtr ws, int* frames_before) {
    // Frames still on their way are read and counted until the connection ends. Only a completed
    // closing handshake gives error::closed; a dropped connection or an expired time limit gives
    // another error and so false.
    for (;;) {
        // Set again before each read, the limit bounds the wait for one frame and not the whole
        // drain.
        beast::get_lowest_layer(*ws).expires_after(agent_testing::kFrameBound);
        beast::flat_buffer buffer;
        auto [ec, n] = co_await ws->async_read(buffer, asio::as_tuple(asio::use_awaitable));
        if (ec) co_return ec == beast::websocket::error::closed;
        ++*frames_before;
    }
}

// The result says only that the ping was sent. The callback runs while the stream is being read,
// so the pong text is filled in by a later read, and the string must live until then.
asio::awaitable<bool> ping(WsStreamPtr ws, std::string* pong) {
    ws->control_callback([pong](beast::websocket::frame_type kind, beast::string_view payload) {
        if (kind == beast::websocket::frame_type::pong) *pong = std::string(payload);
    });
    auto [ec] = co_await ws->async_ping(beast::websocket::ping_data("p-1 x"), asio::as_tuple(asio::use_awaitable));
    co_return !ec;
}

// The error comes back as a value and is dropped, so a connection that is already gone does not
// throw here.
asio::awaitable<void> close(WsStreamPtr ws) {
    co_await ws->async_close(beast::websocket::close_code::normal, asio::as_tuple(asio::use_awaitable));
}

// Runs the loop as a task between the page's socket and the scripted agent program. A test calls
// start(), sends frames with send_page() and reads the answers; received() shows what the agent
// program was sent, outcome() how the loop ended.
class SessionLoop : public agent_testing::AgentSessionFixture {
protected:
    void TearDown() override {
        // A test that did not call outcome() may leave its loop running, so it is ended here,
        // ahead of the base class's own cleanup.
        if (loop_.valid()) {
            loop_.abort();
            (void)runtime.block_on(loop_.join());  // over before the agent program is stopped
        }
        AgentSessionFixture::TearDown();
    }

    // Starts the loop with the fake agent program under `script`; the program records every line
    // it receives.
    void start(json::Value script = json::Value::object()) {
        // The script was taken by value, so this entry does not change the constants that several
        // tests share. received() reads the file named here.
        script["received"] = (temp / "received").string();
        start_fake_agent_program(json::write(script));
        // Set before the loop is spawned, as the loop puts this id into the threadId of its turn
        // requests.
        session.thread_id = "thread-fake";
        loop_ = spawn(run_agent_session_loop(session));
    }
    // Hands the task over and waits for its end, so it can be called once for each start().
    ErrorOr<void> outcome() { return finish(std::move(loop_)); }

    json::Value read_json() {
        auto text = read_page();
        EXPECT_TRUE(text) << "no frame came";
        // If no frame came, the text "null" is parsed instead and the caller gets a JSON null.
        // Broken JSON gives a discarded value rather than an exception.
        auto value = json::Value::parse(text.value_or("null"), nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << *text;
        return value;
    }
    // Every line the agent program has received so far. An echo request goes last: once its
    // answer reaches the page (other frames are passed over), the lines before it are recorded.
    std::vector<json::Value> received() {
        send_page(kEchoRequest);
        for (;;) {
            const auto frame = read_json();
            // A null means that no frame came, and waiting on would not end. Frames passed over
            // here are lost, so a test reads the ones it checks before it calls received().
            if (frame.is_null() || frame["id"] == 99) break;
        }
        std::vector<json::Value> lines;
        std::istringstream in(test_support::read_file(temp / "received"));
        for (std::string line; std::getline(in, line);) lines.push_back(json::Value::parse(line));
        EXPECT_FALSE(lines.empty());
        // The last line is the echo request itself.
        if (!lines.empty()) lines.pop_back();
        return lines;
    }
    void put(std::string_view name, std::string_view text) {
        test_support::write_file(login_state_path(session.session_folder, name), text);
    }

    rt::TaskHandle<ErrorOr<void>> loop_;
};

TEST_F(SessionLoop, ATurnGoesToTheAgentProgramAndItsLinesComeBack) {
    start();
    send_page("hello");
    const auto answer = read_json();
    EXPECT_EQ(answer["id"], 6);
    EXPECT_EQ(answer["result"]["turn"]["id"], "turn-1");
    EXPECT_EQ(read_json()["method"], "turn/started");
    EXPECT_EQ(read_json()["method"], "turn/completed");
    // Both reports were read before this text is sent; while the first turn still ran, it would
    // have been a steer.
    send_page("again");
    EXPECT_EQ(read_json()["result"]["turn"]["id"], "turn-2") << "the completed turn is over: a new one starts";
}

TEST_F(SessionLoop, TextIsTurnInputAsItCameAndEveryTextBeforeTheTurnStartsAStart) {
    // The agent program never reports a turn as started, so none of these texts can become a
    // steer.
    start(kQuietTurns);
    // Near misses of the other kinds of frame: blank and empty text, an object with neither a
    // method nor a known type, and command words that differ only in their capitals. Each must
    // pass as turn input, its spaces and line end included.
    const std::vector<std::string> inputs = {"   ", "", " two words \n", R"({"type":"unknown"})", "Abort", "INTERRUPT"};
    for (const auto& input : inputs) send_page(input);
    const auto requests = received();
    ASSERT_EQ(requests.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The ids rise by one with each request, so the first input gets 6 and the sixth gets 11.
        const json::Value expected{
            {"id", kFirstSessionRequestId + i},
            {"method", "turn/start"},
            {"params", {{"input", json::Value::array({{{"text", inputs[i]}, {"type", "text"}}})}, {"threadId", "thread-fake"}}}};
        EXPECT_EQ(json::write(requests[i]), json::write(expected)) << inputs[i];
    }
}

TEST_F(SessionLoop, TextSteersTheRunningTurn) {
    start(kRunningTurn);
    send_page("first");
    EXPECT_EQ(read_json()["id"], 6);
    // This report, and not the answer with the turn's id, makes the turn the running one. The next
    // text has to wait for it to become a steer.
    EXPECT_EQ(read_json()["method"], "turn/started");
    send_page(" more ");
    const auto requests = received();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json::write(requests[1]), R"({"id":7,"method":"turn/steer","params":{"expectedTurnId":"turn-A",)"
                                        R"("input":[{"text":" more ","type":"text"}],"threadId":"thread-fake"}})");
}

TEST_F(SessionLoop, InterruptsOfTheRunningTurn) {
    start(kRunningTurn);
    send_page("go");
    EXPECT_EQ(read_json()["id"], 6);
    EXPECT_EQ(read_json()["method"], "turn/started");
    // The bare word, the slash form with white space around it, the command object and the typed
    // frame all mean the same. In the last one the type wins over the method, so it is not passed
    // on as a JSON-RPC message.
    const std::vector<std::string> interrupts = {"interrupt", " /abort\n", R"({"command":"abort"})",
                                                 R"({"type":"bridge/interrupt","method":"turn/start"})"};
    for (const auto& text : interrupts) send_page(text);
    const auto requests = received();
    // The first request is the turn/start with id 6, so the four interrupts carry the ids 7 to 10.
    ASSERT_EQ(requests.size(), 1 + interrupts.size());
    for (std::size_t i = 0; i < interrupts.size(); ++i)
        EXPECT_EQ(json::write(requests[1 + i]),
                  json::write(json::Value{{"id", 7 + i},
                                          {"method", "turn/interrupt"},
                                          {"params", {{"threadId", "thread-fake"}, {"turnId", "turn-A"}}}}))
            << interrupts[i];
}

TEST_F(SessionLoop, AnInterruptWithoutATurnIsAnsweredAndWritesNothing) {
    start(kQuietTurns);
    for (const char* text : {"abort", R"({"type":"bridge/abort"})"}) {
        send_page(text);
        EXPECT_EQ(read_page(), R"({"message":"No active turn to interrupt.","type":"bridge/error"})") << text;
    }
    // The refusal came from the session itself; the agent program was sent nothing.
    EXPECT_TRUE(received().empty());
}

TEST_F(SessionLoop, JsonRpcMessagesPassThroughReserialised) {
    start();
    // The method decides and not the unknown type. The object goes on whole, with its members
    // sorted and the outer spaces gone, while the space inside "x y" stays.
    send_page(R"( {"type":"unknown","method":"x/y","id":98,"params":{"b":1,"a":"x y"}} )");
    // An answer from the page has no method; its id and result are enough to pass it on.
    send_page(R"({"id":3,"result":{"ok":true}})");
    const auto requests = received();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json::write(requests[0]), R"({"id":98,"method":"x/y","params":{"a":"x y","b":1},"type":"unknown"})");
    EXPECT_EQ(json::write(requests[1]), R"({"id":3,"result":{"ok":true}})");
}

TEST_F(SessionLoop, ApiKeyRequestsReadAndStoreTheKeyAndShowItMasked) {
    start();
    // The frames show the key only masked, so the real text has to be read from the file.
    const auto stored = [&] { return test_support::read_file(login_state_path(session.session_folder, kApiKeyFile)); };
    // The key is trimmed before it is masked: the first three characters, an ellipsis and the last
    // four, which gives 6789 at the end and not the space or the line end.
    put(kApiKeyFile, " sk-stored-key-0123456789 \n");
    send_page(R"({"type":"bridge/openai-api-key/get"})");
    EXPECT_EQ(read_page(), "{\"payload\":{\"key\":\"sk-\u20266789\"},\"type\":\"bridge/openai-api-key/snapshot\"}");
    // The payload may be the key itself, where the later updates use a key member. The text is
    // stored trimmed.
    send_page(R"({"type":"bridge/openai-api-key/update","payload":"  sk-new-key-abcdefghij  "})");
    EXPECT_EQ(read_page(), "{\"payload\":{\"key\":\"sk-\u2026ghij\"},\"type\":\"bridge/openai-api-key/snapshot\"}");
    EXPECT_EQ(stored(), "sk-new-key-abcdefghij");
    // The page sends back what it was shown: the stored key stays.
    send_page("{\"type\":\"bridge/openai-api-key/update\",\"key\":\" sk-\u2026ghij \"}");
    EXPECT_EQ(read_page(), "{\"payload\":{\"key\":\"sk-\u2026ghij\"},\"type\":\"bridge/openai-api-key/snapshot\"}");
    EXPECT_EQ(stored(), "sk-new-key-abcdefghij");
    // Three characters at the front and four at the end would show seven of these eight, so a
    // short key is shown as the ellipsis alone.
    send_page(R"({"type":"bridge/openai-api-key/update","key":"sk-short"})");
    EXPECT_EQ(read_page(), "{\"payload\":{\"key\":\"\u2026\"},\"type\":\"bridge/openai-api-key/snapshot\"}");
    send_page("{\"type\":\"bridge/openai-api-key/update\",\"key\":\"\u2026\"}");
    EXPECT_EQ(read_page(), "{\"payload\":{\"key\":\"\u2026\"},\"type\":\"bridge/openai-api-key/snapshot\"}");
    EXPECT_EQ(stored(), "sk-short");
    send_page(R"({"type":"bridge/openai-api-key/update","payload":{"other":1}})");
    EXPECT_EQ(read_page(), R"({"message":"bridge/openai-api-key/update requires a string key","type":"bridge/error"})");
    // An empty string is accepted and clears the key. The answer shows it empty, but the next get
    // reports the key as missing.
    send_page(R"({"type":"bridge/openai-api-key/update","key":""})");
    EXPECT_EQ(read_page(), R"({"payload":{"key":""},"type":"bridge/openai-api-key/snapshot"})");
    send_page(R"({"type":"bridge/openai-api-key/get"})");
    EXPECT_EQ(read_page(), R"({"message":"openai api key missing","type":"bridge/error"})");
    EXPECT_TRUE(received().empty());
}

TEST_F(SessionLoop, AnApiKeyFrameIsStoredAndNeverReachesTheAgentProgram) {
    start();
    send_page(R"({"type":"api-key","key":" sk-page-key-0123456789 "})");
    EXPECT_EQ(read_page(), "{\"payload\":{\"key\":\"sk-\u20266789\"},\"type\":\"bridge/openai-api-key/snapshot\"}");
    EXPECT_EQ(test_support::read_file(login_state_path(session.session_folder, kApiKeyFile)), "sk-page-key-0123456789");
    // This frame takes the key from its key member alone. A string payload, which the bridge
    // update accepts, is refused here with that update's message.
    send_page(R"({"type":"api-key","payload":"sk-other"})");
    EXPECT_EQ(read_page(), R"({"message":"bridge/openai-api-key/update requires a string key","type":"bridge/error"})");
    EXPECT_TRUE(received().empty());
}

TEST_F(SessionLoop, ConfigurationAndLoginRequestsAreAnswered) {
    start();
    test_support::write_file(session.session_folder / ".codex" / "config.toml", "model = \"a\"\n");
    // White space around the object does not turn it into turn input.
    send_page("\n  {\"type\":\"bridge/config/get\"}  \n");
    EXPECT_EQ(read_page(), R"({"capabilities":{"mcpOAuthBrowser":true},"mode":"full","payload":{"model":"a"},)"
                           R"("type":"bridge/config/snapshot"})");
    // The update is merged into the stored configuration: effort is added and the model from the
    // file stays. The answer is marked as a patch and, unlike the full snapshot, lists no
    // capabilities.
    send_page("\t{\"type\":\"bridge/config/update\",\"payload\":{\"effort\":\"low\"}}\r\n");
    EXPECT_EQ(read_page(), R"({"mode":"patch","payload":{"effort":"low","model":"a"},"type":"bridge/config/snapshot"})");
    send_page(R"({"type":"bridge/config/update","payload":5})");
    EXPECT_EQ(read_page(),
              R"({"message":"bridge/config/update requires an object payload or config value","type":"bridge/error"})");
    // The loop is already running when these files are written, so the login answer has to come
    // from the files as they are at the time of the request.
    put(kLoginFile, "apiKey");
    put(kApiKeyFile, "sk");
    send_page(R"({"type":"bridge/login/get"})");
    EXPECT_EQ(read_page(),
              R"({"payload":{"loggedIn":true,"login":null,"provider":"apiKey"},"type":"bridge/login/snapshot"})");
    EXPECT_TRUE(received().empty());
}

TEST_F(SessionLoop, McpAuthorisationProblemsAreAnsweredInTheOpenedFrame) {
    start();
    // The request has no id, and the answer says so with a null instead of leaving the member out.
    send_page(R"(  {"type":"bridge/mcp/oauth/open"} )");
    EXPECT_EQ(read_page(), R"({"id":null,"payload":{"error":"MCP login requires an authorization URL","success":false},)"
                           R"("type":"bridge/mcp/oauth/opened"})");
    // The first URL fails by its scheme, the second by its user name and password, and both get
    // the same message. The id is an object here to show that it is sent back as it came, whatever
    // its type.
    for (const char* url : {"ftp://host/x", "https://user:pw@host/x"}) {
        send_page(json::write(json::Value{{"id", {{"n", 5}}}, {"type", "bridge/mcp/oauth/open"}, {"url", url}}));
        EXPECT_EQ(read_page(), R"({"id":{"n":5},"payload":{"error":"MCP authorization requires an HTTP or HTTPS URL )"
                               R"(without embedded credentials","success":false},"type":"bridge/mcp/oauth/opened"})")
            << url;
    }
    // A text that is no URL at all has a message of its own.
    send_page(R"({"id":"a","type":"bridge/mcp/oauth/open","url":"not a url"})");
    EXPECT_EQ(read_page(), R"({"id":"a","payload":{"error":"invalid MCP authorization URL","success":false},)"
                           R"("type":"bridge/mcp/oauth/opened"})");
    EXPECT_TRUE(received().empty());
}

TEST_F(SessionLoop, BinaryFramesAreRefusedAndPingsAnsweredWithoutALogLine) {
    // The capture begins before the loop does, so it holds the log lines of the whole session.
    testing::LogCapture capture;
    start();
    // The flag sends the frame as binary, which is refused whatever it holds.
    send_page("bytes", true);
    EXPECT_EQ(read_page(), R"({"message":"Binary websocket frames are not supported. Send text frames instead.",)"
                           R"("type":"bridge/error"})");
    std::string pong;
    ASSERT_TRUE(runtime.block_on(ping(page, &pong)));
    EXPECT_TRUE(received().empty());  // the pong arrives while the page reads
    EXPECT_EQ(pong, "p-1 x");
    const std::string log = capture.text();
    EXPECT_EQ(log.find("peer=agent-client message_type=bridge/error"), std::string::npos) << log;
    // The echo request sent by received() did leave its line, which shows that the capture works
    // and that the missing line above means something.
    EXPECT_NE(log.find("direction=received peer=agent-client message_type=fake/echo message_id=99"),
              std::string::npos)
        << log;
}

TEST_F(SessionLoop, AnApprovalIsAnsweredFromThePagesWordsAndTheQueueThenFromTheStoredAnswer) {
    const json::Value request = json::Value::parse(
        R"({"method":"item/commandExecution/requestApproval","params":{"command":"ls","cwd":"/tmp"}})");
    json::Value script = kQuietTurns;
    // Two requests for the same command in the same folder, differing only in their id, so that
    // one decision can serve both.
    for (int id : {50, 51}) {
        json::Value message = request;
        message["id"] = id;
        script["start"].push_back({{"send", message}});
    }
    start(script);
    const auto shown = read_json();
    EXPECT_EQ(shown["id"], 50);
    EXPECT_EQ(shown["params"]["_bridge"]["alreadyAnswered"], false);
    send_page("hello");  // no decision: turn input, the approval stays pending
    EXPECT_EQ(read_json()["id"], 6);
    // The decision word is recognised with spaces around it. It answers request 50 and, as it
    // holds for the session, also the equal request 51, for which the page sends nothing more.
    send_page(" acceptForSession ");
    const auto requests = received();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["method"], "turn/start");
    EXPECT_EQ(json::write(requests[1]), R"({"id":50,"jsonrpc":"2.0","result":{"decision":"acceptForSession"}})");
    EXPECT_EQ(json::write(requests[2]), R"({"id":51,"jsonrpc":"2.0","result":{"decision":"acceptForSession"}})");
}

TEST_F(SessionLoop, TheShutdownClosesTheSocketAndEndsNormally) {
    start();
    signal_shutdown();
    int frames = 0;
    EXPECT_TRUE(runtime.block_on(closed_by_session(page, &frames)));
    // The close frame comes first: nothing is sent to the page ahead of it.
    EXPECT_EQ(frames, 0);
    const auto ended = outcome();
    EXPECT_TRUE(ended) << ended.error().chain();
}

TEST_F(SessionLoop, TheShutdownIsNotStarvedByAFloodingAgentProgram) {
    // Has to equal the count written in the script below.
    constexpr int kLines = 100000;
    start(json::Value::parse(R"({"start":[{"produce":{"count":100000,"line":"{\"method\":\"noise\"}"}}]})"));
    signal_shutdown();
    int frames = 0;
    EXPECT_TRUE(runtime.block_on(closed_by_session(page, &frames)));
    // Fewer frames than lines show that the loop noticed the shutdown amid the output and did not
    // wait until all of it was passed on.
    EXPECT_LT(frames, kLines);
    EXPECT_TRUE(outcome());
}

TEST_F(SessionLoop, ThePageClosingEndsNormally) {
    start();
    // The page leaves with a full closing handshake here, which the session does not treat as an
    // error.
    runtime.block_on(close(page));
    const auto ended = outcome();
    EXPECT_TRUE(ended) << ended.error().chain();
}

TEST_F(SessionLoop, ACloseFrameEndsTheLoopWhileThePageKeepsItsConnection) {
    // This turn is never completed, so the test also shows that an unfinished turn does not hold
    // the loop back.
    start(kRunningTurn);
    send_page("hello");
    EXPECT_EQ(read_json()["result"]["turn"]["id"], "turn-A");
    ASSERT_TRUE(runtime.block_on(agent_testing::send_close_keeping_tcp(page)));
    // Checked before the page reads the answer to its close frame, so the loop's end cannot depend
    // on that read or on the connection going down.
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return loop_.finished(); }));
    EXPECT_TRUE(runtime.block_on(agent_testing::close_answered(page)));
    const auto ended = outcome();
    EXPECT_TRUE(ended) << ended.error().chain();
}

TEST_F(SessionLoop, ThePageGoingAwayEndsNormally) {
    start();
    // The connection goes without a close frame, as when a browser disappears, and this too is a
    // normal end.
    runtime.block_on(agent_testing::drop(page));
    const auto ended = outcome();
    EXPECT_TRUE(ended) << ended.error().chain();
}

TEST_F(SessionLoop, TheAgentProgramsEndIsAnError) {
    // Even an exit with status 0 is an error for the session, which cannot go on without the agent
    // program.
    start(json::Value::parse(R"({"start":[{"exit":0}]})"));
    const auto ended = outcome();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().chain(), "codex-app-server exited and closed stdout");
}

TEST_F(SessionLoop, UnreadableOutputOfTheAgentProgramIsAnError) {
    // The byte ff cannot occur in UTF-8, and 0a ends the line, so the reader gets a complete line
    // that it cannot decode.
    start(json::Value::parse(R"({"start":[{"stdout_hex":"ff0a"}]})"));
    const auto ended = outcome();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().chain(), "failed reading app-server stdout: stream did not contain valid UTF-8");
}

}  // namespace
}  // namespace vantrel::tov
