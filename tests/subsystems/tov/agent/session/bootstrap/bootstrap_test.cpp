// The start-up exchange against the fake agent program, with the page on a real loopback "/agent"
// socket: the requests and their order, each road of the login, the ChatGPT login check and what it
// forgets, the places of the thread id, and how each phase reports the agent program's end.
#include "subsystems/tov/agent/session/bootstrap/bootstrap.h"

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/blocking.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "subsystems/tov/agent/agent_socket_pair.h"
#include "subsystems/tov/agent/log_capture.h"
#include "subsystems/tov/agent/session/bootstrap/chatgpt_validation.h"
#include "subsystems/tov/agent/session/bootstrap/login/browser.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/session/bootstrap/thread_start.h"
#include "subsystems/tov/agent/session/connection.h"
#include "subsystems/tov/agent/session_record.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using agent_testing::connect_pair;
using agent_testing::drop;
using agent_testing::read_frame;

using Outcome = ErrorOr<std::string>;

// Runs bootstrap_app_server against a scripted fake agent process while one end of a loopback
// socket pair plays the page. run() turns a test's script into JSON, spawns the process and blocks
// until the thread id or an error is back. The log of received lines and the login files in the
// session folder then show what happened. Session and socket last for the whole test, so several
// runs can share them, with stop_agent between two runs to end the process and clear its log.
// frames() collects what the page got, and the browser tests add an opener that records its
// targets.
const std::string kReadyFrame = R"({"payload":{"ready":true},"type":"bridge/login/ready"})";
const std::string kClientUuid = "6f1c0d2e-3b4a-4c5d-8e9f-a0b1c2d3e4f5";
// Not JSON, unlike the bridge and answer frames the tests compare, so it cannot be mistaken for
// one of them.
constexpr std::string_view kEndOfFrames = "no more frames of the bootstrap";

// Request ids are fixed per purpose, not counted up: 1 initialize, 2 login start, 3 account read,
// 4 thread start, 5 the ChatGPT login check, which goes out before 3. Whole lines are compared, so
// the order of the keys matters as well.
const std::string kInitializeLine =
    R"({"id":1,"method":"initialize","params":{"clientInfo":{"name":"Vantrel AI","title":"Vantrel AI","version":"1.0.4"}}})";
const std::string kInitializedLine = R"({"method":"initialized","params":{}})";
const std::string kAccountReadLine = R"({"id":3,"method":"account/read","params":{}})";
const std::string kThreadStartLine =
    R"({"id":4,"method":"thread/start","params":{"ephemeral":true,"serviceName":"vantrel_tov"}})";

// An API-key login that the agent program accepts and completes.
constexpr std::string_view kAcceptedKey =
    R"("account/login/start": {"result": {"type": "apiKey"},
        "actions": [{"send": {"method": "account/login/completed", "params": {"success": true}}}]})";

// Unwraps two layers: the outer result says whether the task itself ended normally, the inner one
// is the bootstrap's own outcome. A task that broke off becomes an ordinary error, so tests handle
// a single type.
asio::awaitable<Outcome> join(rt::TaskHandle<Outcome> task) {
    auto ended = co_await task.join();
    if (!ended) co_return make_error("the bootstrap task ended: " + ended.error().description);
    co_return std::move(*ended);
}

// Goes through the same connection as the bootstrap's frames, which is what lets it mark their
// end. The pointer must stay valid until the send is over; frames() blocks for that long.
asio::awaitable<ErrorOr<void>> send_end_marker(SessionConnection* connection) {
    co_return co_await connection->send_text(kEndOfFrames);
}

// What a run is expected to give: the thread id, or the failure's message.
struct Expected {
    // Decides what text is compared with: the thread id if true, otherwise the outermost error
    // message without its causes.
    bool ok;
    std::string text;
};
Expected thread_id(std::string id) { return {true, std::move(id)}; }
Expected failure(std::string message) { return {false, std::move(message)}; }

// A failed ASSERT leaves only this helper, so the calling test goes on with its next check or
// case.
void expect_outcome(const Outcome& outcome, const Expected& expected) {
    if (expected.ok) {
        ASSERT_TRUE(outcome) << outcome.error().chain();
        EXPECT_EQ(*outcome, expected.text);
    } else {
        ASSERT_FALSE(outcome) << "thread " << *outcome;
        EXPECT_EQ(outcome.error().message, expected.text);
    }
}

class Bootstrap : public ::testing::Test {
protected:
    void SetUp() override {
        // As the server does: a write to an agent program that has gone is an error, not the end.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        // The signal setting belongs to the whole process, so the old one is kept for TearDown;
        // otherwise it would carry over into later tests.
        ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &saved_pipe_), 0);
        // This is set outside the fixture, so TearDown replaces it with an empty executor before
        // runtime_ is destroyed.
        rt::set_blocking_executor(runtime_.blocking_executor());
        auto pair = runtime_.block_on(connect_pair(runtime_.executor()));
        server_ = pair.server;
        client_ = pair.client;
        // A fatal failure here skips the test body but not TearDown, which therefore checks
        // client_ before it uses it.
        ASSERT_NE(server_, nullptr);
        auto [tx, rx] = rt::oneshot<Shutdown>();
        // The connection takes the receiving half. The sending half stays in the fixture for the
        // whole test, and no test here uses it.
        shutdown_.emplace(std::move(tx));
        session_.connection = std::make_unique<SessionConnection>(server_, std::move(rx));
        session_.session_folder = folder_;
        session_.context.client_uuid = kClientUuid;
    }
    // The page goes away first, so the session's frame reader ends by itself before the runtime.
    void TearDown() override {
        // The process ends while the runtime and the blocking executor are still in place, since
        // its shutdown is awaited on the runtime.
        stop_agent();
        if (client_) runtime_.block_on(drop(client_));
        // The connection was built on server_, so it goes before the fixture gives up its own hold
        // on the stream.
        session_.connection.reset();
        server_.reset();
        client_.reset();
        rt::set_blocking_executor({});
        ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
    }

    // Starts the fake agent program with `methods` (the members of its script's "methods") and
    // runs the bootstrap on the session's strand to its end.
    Outcome run(std::string_view methods = "") {
        // Callers pass members, not a whole object: "thread/start": {"result": {}} becomes
        // {"methods": {"thread/start": {"result": {}}}}. With no argument the object is empty and
        // the fake program gives its own answers, such as the thread id "thread-fake".
        json::Value script = json::Value::parse("{\"methods\": {" + std::string(methods) + "}}");
        // Names the log that received() reads and stop_agent removes; all three must agree on the
        // file.
        script["received"] = (temp_ / "received.log").string();
        const AppServerCommand command{
            .program = VANTREL_FAKE_CODEX_APP_SERVER,
            .args = {"--listen", "stdio://"},
            .working_folder = temp_.path(),
            .env = {{"FAKE_CODEX_SCRIPT", temp_.write("script.json", json::write(script)).string()}}};
        auto process = AppServerProcess::spawn(server_->get_executor(), command);
        if (!process) return make_error(Error("the fake agent program did not start", process.error()));
        // The process has to be in the session before the bootstrap starts, because the bootstrap
        // is handed nothing but session_.
        session_.process.emplace(std::move(*process));
        auto task = rt::spawn_on(rt::strand_of(server_->get_executor()), bootstrap_app_server(session_));
        return runtime_.block_on(join(std::move(task)));
    }

    // Ends the agent program of the last run, so that the next run starts its own.
    void stop_agent() {
        // The shutdown is awaited before the log is removed, so the old process cannot write into
        // the next run's log. Calling this before the first run is fine: there is no process then,
        // and fs::remove does not treat a missing file as an error. Read received() before calling
        // it, as the lines are gone afterwards.
        if (session_.process) runtime_.block_on(session_.process->shutdown());
        session_.process.reset();
        fs::remove(temp_ / "received.log");
    }

    // The lines the agent program received, in order. Complete up to the last request it answered.
    std::vector<std::string> received() const {
        std::vector<std::string> lines;
        // A missing log fails to open and gives an empty list, not an error.
        std::ifstream in(temp_ / "received.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Every frame the page got, in order.
    std::vector<std::string> frames() {
        // The marker follows the frames of all runs since the last call, so one call at the end of
        // a test can judge several runs together. Reading up to the marker also leaves nothing
        // behind for the next call.
        auto marked = runtime_.block_on(
            join_marker(rt::spawn_on(rt::strand_of(server_->get_executor()), send_end_marker(session_.connection.get()))));
        EXPECT_TRUE(marked);
        std::vector<std::string> texts;
        for (;;) {
            auto frame = runtime_.block_on(read_frame(client_));
            // A failed read ends the loop too, so a closed socket gives the frames read so far
            // instead of an endless loop.
            if (!frame || *frame == kEndOfFrames) return texts;
            texts.push_back(std::move(*frame));
        }
    }

    // Writes to the place stored() reads from: folder_ is ai/host below temp_, and the login files
    // lie in its .codex folder.
    void put(std::string_view name, std::string_view text) {
        temp_.write(fs::path("ai") / "host" / ".codex" / name, text);
    }
    // Keeps two states apart: nullopt means the file was never made, an empty text means it exists
    // but was cleared. Tests rely on the difference to tell an untouched login from a forgotten
    // one.
    std::optional<std::string> stored(std::string_view name) const {
        const auto file = login_state_path(folder_, name);
        if (!fs::exists(file)) return std::nullopt;
        return test_support::read_file(file);
    }

    // Declared first and so destroyed last, after the sockets and the session whose work runs on
    // it.
    rt::Runtime runtime_{2};
    vantrel::testing::TempDir temp_{"tov-bootstrap"};
    fs::path folder_ = temp_ / "ai" / "host";
    WsStreamPtr server_;
    WsStreamPtr client_;
    std::optional<ShutdownSender> shutdown_;
    AgentSession session_;
    struct sigaction saved_pipe_ {};

private:
    // True only if the task ended normally and the send inside it succeeded.
    static asio::awaitable<bool> join_marker(rt::TaskHandle<ErrorOr<void>> task) {
        auto ended = co_await task.join();
        co_return ended && *ended;
    }
};

TEST_F(Bootstrap, AnApiKeyLoginIntroducesLogsInThenAsksForTheThread) {
    put(kLoginFile, "apiKey");
    session_.api_key = "sk-test";

    expect_outcome(run(kAcceptedKey), thread_id("thread-fake"));

    EXPECT_THAT(received(),
                ElementsAre(kInitializeLine, kInitializedLine,
                            R"({"id":2,"method":"account/login/start","params":{"apiKey":"sk-test","type":"apiKey"}})",
                            kAccountReadLine, kThreadStartLine));
    // The selector is still there after the login, and an API-key login makes no ChatGPT state
    // file.
    EXPECT_EQ(stored(kLoginFile), "apiKey");
    EXPECT_EQ(stored(kChatgptFile), std::nullopt);
    // The page hears that the login holds before the thread comes.
    const auto texts = frames();
    const auto ready = std::find(texts.begin(), texts.end(), kReadyFrame);
    ASSERT_NE(ready, texts.end());
    // The ready frame must not be the last one: of three frames it may have index 0 or 1, but not
    // 2. The last place belongs to the thread answer, checked next.
    EXPECT_LT(ready - texts.begin(), static_cast<long>(texts.size()) - 1);
    EXPECT_EQ(texts.back(), R"({"id":4,"result":{"thread":{"id":"thread-fake"}}})");
}

TEST_F(Bootstrap, WithoutALoginSelectorNothingIsStarted) {
    expect_outcome(run(), failure(std::string(kLoginProviderNotSelected)));
    // The first run had no login file at all; this one has only white space in it, which must
    // count as no selection too.
    put(kLoginFile, " \n");
    stop_agent();
    expect_outcome(run(), failure(std::string(kLoginProviderNotSelected)));
    EXPECT_THAT(frames(), Not(Contains(kReadyFrame)));
}

struct LoginCase {
    const char* name;
    const char* selector;
    // For the apiKey selector nullopt is sent as a JSON null, not left out. Other selectors send
    // no apiKey member at all.
    std::optional<std::string> api_key;
    std::string methods;
    Expected expected;
};

TEST_F(Bootstrap, TheLoginStartAndItsCompletion) {
    const std::string completed_ok = R"({"send": {"method": "account/login/completed", "params": {"success": true}}})";
    // Builds a login that is accepted at first and then completed with the given params, so the
    // outcome hangs on the completion alone.
    const auto completion = [](std::string params) {
        return R"("account/login/start": {"result": {"type": "apiKey"}, "actions": [{"send": )"
               R"({"method": "account/login/completed", "params": )" +
               params + "}}]}";
    };
    // An answer of the wrong type fails the login at once, while an answer of the right type still
    // needs a completion with success set to the boolean true. The look-alike case builds on this:
    // its answers with the ids "2", 2.0 and -2 have the type chatgpt, so taking one of them for
    // the answer to request 2 would fail the run. Failure messages carry the whole answer, or just
    // the completion's error if it has one that is not null.
    const std::vector<LoginCase> cases = {
        {"an accepted key", "apiKey", "sk-1", std::string(kAcceptedKey), thread_id("thread-fake")},
        {"no key is sent as null, which the agent program refuses",
         "apiKey",
         std::nullopt,
         "",
         failure(R"(apiKey login failed: {"error":{"code":-32600,"message":"Invalid request: apiKey must be a string"},"id":2})")},
        {"a key answered as a ChatGPT login", "apiKey", "sk-1", R"("account/login/start": {"result": {"type": "chatgpt"}})",
         failure(R"(apiKey login failed: {"id":2,"result":{"type":"chatgpt"}})")},
        {"a key answered without a type", "apiKey", "sk-1", R"("account/login/start": {"result": {}})",
         failure(R"(apiKey login failed: {"id":2,"result":{}})")},
        {"a ChatGPT login answered as a key", "chatgpt", std::nullopt,
         R"("account/login/start": {"result": {"type": "apiKey"}})",
         failure(R"(chatgpt login failed: {"id":2,"result":{"type":"apiKey"}})")},
        {"another provider refused", "okta", std::nullopt, "",
         failure(R"(okta login failed: {"error":{"code":-32600,"message":"Invalid request: unknown variant `okta`"},"id":2})")},
        {"the completion before the answer ends the login; the answer is dropped", "apiKey", "sk-1",
         R"("account/login/start": {"actions": [)" + completed_ok +
             R"(, {"send": {"id": 2, "result": {"type": "chatgpt"}}}]})",
         thread_id("thread-fake")},
        {"ids that only look like the login's", "apiKey", "sk-1",
         R"("account/login/start": {"actions": [
              {"stdout": "{\"id\":\"2\",\"result\":{\"type\":\"chatgpt\"}}"},
              {"stdout": "{\"id\":2.0,\"result\":{\"type\":\"chatgpt\"}}"},
              {"stdout": "{\"id\":-2,\"result\":{\"type\":\"chatgpt\"}}"},
              {"stdout": "{\"id\":2,\"result\":{\"type\":\"apiKey\"}}"}, )" +
             completed_ok + "]}",
         thread_id("thread-fake")},
        {"lines that are not JSON and a late answer to initialize change nothing", "apiKey", "sk-1",
         R"("initialize": {}, "account/login/start": {"actions": [{"stdout": "not json"}, {"stdout": "{"},
              {"send": {"id": 1, "result": {}}}, {"send": {"id": 2, "result": {"type": "apiKey"}}}, )" +
             completed_ok + "]}",
         thread_id("thread-fake")},
        {"success as a text is no success", "apiKey", "sk-1", completion(R"({"success": "yes"})"),
         failure("apiKey login failed")},
        {"a failure with its error", "apiKey", "sk-1", completion(R"({"success": false, "error": {"code": 7}})"),
         failure(R"(apiKey login failed: {"code":7})")},
        {"a failure with a null error", "apiKey", "sk-1", completion(R"({"success": false, "error": null})"),
         failure("apiKey login failed")},
        {"a completion without params", "apiKey", "sk-1",
         R"("account/login/start": {"result": {"type": "apiKey"},
              "actions": [{"send": {"method": "account/login/completed"}}]})",
         failure("apiKey login failed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the new run, not after the old one, so the log can still be read at the end
        // of each pass.
        stop_agent();
        put(kLoginFile, c.selector);
        session_.api_key = c.api_key;
        const auto outcome = run(c.methods);
        expect_outcome(outcome, c.expected);
        // Only a completed login stores the selector again; a failed one leaves it as it was.
        EXPECT_EQ(stored(kLoginFile), c.selector);
        EXPECT_EQ(stored(kChatgptFile), std::nullopt);
        const auto lines = received();
        // Each case gets at least as far as the login start; the lines are read by index below, so
        // fewer than three must stop the test.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], kInitializeLine);
        EXPECT_EQ(lines[1], kInitializedLine);
        // Rebuilds the expected request from the case: for okta the params are just
        // {"type":"okta"}, and for apiKey the key or null is added.
        json::Value params{{"type", c.selector}};
        if (std::string_view(c.selector) == kApiKeySelector)
            params["apiKey"] = c.api_key ? json::Value(*c.api_key) : json::Value(nullptr);
        EXPECT_EQ(lines[2], json::write(json::Value{{"id", 2}, {"method", "account/login/start"}, {"params", params}}));
        // After a completed login exactly two more requests go out, the account read and the
        // thread start.
        if (outcome) {
            EXPECT_THAT(lines, ElementsAre(lines[0], lines[1], lines[2], kAccountReadLine, kThreadStartLine));
        }
    }
    // Collects the frames of all cases at once; at least one of them has to be the ready frame.
    EXPECT_THAT(frames(), Contains(kReadyFrame));
}

TEST_F(Bootstrap, TheThreadIdAndItsPlaces) {
    struct Case {
        const char* name;
        std::string thread_start;
        Expected expected;
    };
    // The places are tried in the order result.thread.id, result.threadId, result.id, and the
    // first that holds a text wins. With thread.id 5, threadId "b" and id "c" the number is passed
    // over and "b" is taken. If no place holds a text, the whole answer is appended to the
    // message. In the last case a failed login completion arrives after the login is already
    // settled, so it must not undo it.
    const std::vector<Case> cases = {
        {"thread id first", R"({"result": {"thread": {"id": "a"}, "threadId": "b", "id": "c"}})", thread_id("a")},
        {"a number is no thread id", R"({"result": {"thread": {"id": 5}, "threadId": "b", "id": "c"}})", thread_id("b")},
        {"an array where the thread was", R"({"result": {"thread": [1], "threadId": "b"}})", thread_id("b")},
        {"the result's own id last", R"({"result": {"thread": {}, "id": "c"}})", thread_id("c")},
        {"no place holds a text", R"({"result": {"thread": {"id": 5}}})",
         failure(std::string(kNoThreadId) + R"({"id":4,"result":{"thread":{"id":5}}})")},
        {"a result that is no object", R"({"result": "t"})", failure(std::string(kNoThreadId) + R"({"id":4,"result":"t"})")},
        {"an error answer", R"({"error": {"code": -1, "message": "no"}})",
         failure(R"(thread/start failed: {"code":-1,"message":"no"})")},
        {"a login completion while the thread is awaited is dropped",
         R"({"actions": [{"send": {"method": "account/login/completed", "params": {"success": false}}},
                         {"stdout": "not json"}, {"send": {"id": 4, "result": {"threadId": "t-2"}}}]})",
         thread_id("t-2")},
    };
    // Written once for all cases: each login here succeeds, which leaves the selector in place for
    // the next run.
    put(kLoginFile, "apiKey");
    session_.api_key = "sk-1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stop_agent();
        // Joins two script members with a comma, so each case gets past the login and differs only
        // in its thread answer.
        expect_outcome(run(std::string(kAcceptedKey) + R"(, "thread/start": )" + c.thread_start), c.expected);
    }
}

TEST_F(Bootstrap, TheAgentProgramEndingInEachPhase) {
    struct Case {
        const char* name;
        const char* selector;
        std::string methods;
        std::string message;
        std::string cause;
    };
    const std::string chatgpt_state = R"({"method":"account/login/completed","params":{"success":true}})";
    // The message names the phase, not the provider: okta ending in its login gets the API-key
    // wording as well. The bytes ff 0a make a line that is not valid UTF-8, since ff never occurs
    // in it. Such a read failure carries a cause, while a plain exit carries none.
    const std::vector<Case> cases = {
        {"the login of a key", "apiKey", R"("account/login/start": {"actions": [{"exit": 0}]})",
         "codex-app-server exited during API-key login", ""},
        {"the login of another provider", "okta", R"("account/login/start": {"actions": [{"exit": 0}]})",
         "codex-app-server exited during API-key login", ""},
        {"the ChatGPT login check", "chatgpt", R"("account/read": {"actions": [{"exit": 0}]})",
         "codex-app-server exited during ChatGPT login validation", ""},
        {"the thread", "apiKey", std::string(kAcceptedKey) + R"(, "thread/start": {"actions": [{"exit": 0}]})",
         "codex-app-server exited during bootstrap", ""},
        {"bad bytes during the login", "apiKey", R"("account/login/start": {"actions": [{"stdout_hex": "ff0a"}]})",
         "failed reading app-server login output", "stream did not contain valid UTF-8"},
        {"bad bytes during the ChatGPT login check", "chatgpt",
         R"("account/read": {"actions": [{"stdout_hex": "ff0a"}]})",
         "failed reading ChatGPT login validation output", "stream did not contain valid UTF-8"},
        {"bad bytes while the thread is awaited", "apiKey",
         std::string(kAcceptedKey) + R"(, "thread/start": {"actions": [{"stdout_hex": "ff0a"}]})",
         "failed reading app-server bootstrap output", "stream did not contain valid UTF-8"},
    };
    session_.api_key = "sk-1";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stop_agent();
        put(kLoginFile, c.selector);
        // A stored state sends the chatgpt selector to the login check instead of a new login. The
        // other selectors get an empty file, which also wipes the state left by an earlier case.
        put(kChatgptFile, std::string_view(c.selector) == kChatgptSelector ? chatgpt_state : "");
        const auto outcome = run(c.methods);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().message, c.message);
        if (c.cause.empty()) {
            // An empty cause in the table means that the error must have none attached, not that
            // the cause is left unchecked.
            EXPECT_EQ(outcome.error().cause, nullptr);
        } else {
            ASSERT_NE(outcome.error().cause, nullptr);
            EXPECT_EQ(outcome.error().cause->message, c.cause);
        }
    }
}

// The stored state is the completion notification itself, in the same form that a finished browser
// login writes.
const std::string kChatgptState = R"({"method":"account/login/completed","params":{"loginId":"l-0","success":true}})";

TEST_F(Bootstrap, AStoredChatgptLoginThatChecksOutIsKept) {
    put(kLoginFile, "chatgpt");
    put(kChatgptFile, kChatgptState);
    // A completion notification during the check is no answer to it.
    expect_outcome(run(R"("account/read": {"actions": [
                              {"send": {"method": "account/login/completed", "params": {"success": false}}},
                              {"send": {"id": 5, "result": {"account": {"type": "chatgpt", "email": "a@b.c"}}}}]})"),
                   thread_id("thread-fake"));
    // The check takes the place of account/login/start, so no request with id 2 goes out. The
    // account is then read a second time with id 3, as after other logins.
    EXPECT_THAT(received(), ElementsAre(kInitializeLine, kInitializedLine,
                                        R"({"id":5,"method":"account/read","params":{"refreshToken":true}})",
                                        kAccountReadLine, kThreadStartLine));
    EXPECT_EQ(stored(kLoginFile), "chatgpt");
    EXPECT_EQ(stored(kChatgptFile), kChatgptState);
    EXPECT_THAT(frames(), Contains(kReadyFrame));
}

TEST_F(Bootstrap, AStoredChatgptLoginThatFailsItsCheckIsForgotten) {
    struct Case {
        const char* name;
        std::string methods;
        std::string message;
    };
    // With an empty script the fake program's own answer names no ChatGPT account. An account of
    // another type, or a type that is a number, is treated the same way; an error answer and an
    // exit keep messages of their own.
    const std::vector<Case> cases = {
        {"no account", "", std::string(kNoChatgptAccount)},
        {"an account of another kind", R"("account/read": {"result": {"account": {"type": "apiKey"}}})",
         std::string(kNoChatgptAccount)},
        {"an account type that is no text", R"("account/read": {"result": {"account": {"type": 1}}})",
         std::string(kNoChatgptAccount)},
        {"an error answer", R"("account/read": {"error": {"code": 401, "message": "expired"}})",
         R"(chatgpt login failed: {"code":401,"message":"expired"})"},
        {"the agent program ending", R"("account/read": {"actions": [{"exit": 0}]})",
         "codex-app-server exited during ChatGPT login validation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stop_agent();
        // Both files are written anew for each case, because the failed check before it has
        // emptied them.
        put(kLoginFile, "chatgpt");
        put(kChatgptFile, kChatgptState);
        expect_outcome(run(c.methods), failure(c.message));
        // Both files are emptied, not removed, even when the process ended before it could answer
        // the check.
        EXPECT_EQ(stored(kLoginFile), "");
        EXPECT_EQ(stored(kChatgptFile), "");
    }
    EXPECT_THAT(frames(), Not(Contains(kReadyFrame)));
}

// Logins in the browser: the fake opener stands in for the desktop opener.
class BrowserLogin : public Bootstrap {
protected:
    void SetUp() override {
        // If this skips the test, the base SetUp does not run, and TearDown meets a null client_
        // and no process.
        SKIP_WITHOUT_FAKE_OPENER();
        Bootstrap::SetUp();
    }
    tov::testing::FakeOpener opener_{temp_ / "opened.log"};
    // The page for providers that give no address of their own; {callback} is filled with the
    // percent-encoded callback.
    test_support::ScopedEnv template_{"VANTREL_LOGIN_URL", "https://login.example/?cb={callback}"};
};

TEST_F(BrowserLogin, AChatgptLoginOpensItsPageAndStoresTheCompletedLogin) {
    // Starts before the run, because the log lines checked at the end are written during it.
    tov::testing::LogCapture capture;
    put(kLoginFile, "chatgpt");
    expect_outcome(run(R"("account/login/start": {
                              "result": {"type": "chatgpt", "loginId": "l-1", "authUrl": "http://127.0.0.1:1/auth"},
                              "actions": [{"send": {"method": "account/login/completed",
                                                    "params": {"loginId": "l-1", "success": true}}}]})"),
                   thread_id("thread-fake"));

    // The page opened is the authUrl from the login answer, not the one from VANTREL_LOGIN_URL.
    EXPECT_THAT(opener_.targets(), ElementsAre("http://127.0.0.1:1/auth"));
    EXPECT_EQ(stored(kLoginFile), "chatgpt");
    // The completion is stored whole, loginId included, and gives a later run the state it checks
    // instead of logging in again.
    EXPECT_EQ(stored(kChatgptFile), R"({"method":"account/login/completed","params":{"loginId":"l-1","success":true}})");
    EXPECT_THAT(frames(), Contains(kReadyFrame));
    const std::string log = capture.text();
    EXPECT_THAT(log, HasSubstr(R"(external login required details={"id":2,"result":{"authUrl":)"));
    EXPECT_THAT(log, HasSubstr("external login browser opened; waiting for completion client_uuid=" + kClientUuid));
}

TEST_F(BrowserLogin, AnotherProviderLogsInWithTheLoginTypeTheAgentProgramGave) {
    put(kLoginFile, "okta");
    // Left open after "success": so that each run adds its own value and the closing brackets, as
    // in true}}}]}, which ends the params, the notification, the action, the list and the method's
    // entry.
    const std::string start = R"("account/login/start": {"result": {}, "actions": [{"send":
                                   {"method": "account/login/completed", "params": {"success": )";
    expect_outcome(run(start + "true}}}]}"), thread_id("thread-fake"));
    // An answer without a type is the login type "unknown", and the callback names it.
    EXPECT_THAT(opener_.targets(),
                ElementsAre("https://login.example/?cb=vantrel%3A%2F%2Fauth%2Funknown%3Fclient_uuid%3D" + kClientUuid));
    // The completed login has put the selector back, and only a ChatGPT login writes the other
    // file.
    EXPECT_EQ(stored(kLoginFile), "okta");
    EXPECT_EQ(stored(kChatgptFile), std::nullopt);

    // The selector is cleared while the browser login runs; one that fails leaves it cleared.
    stop_agent();
    expect_outcome(run(start + "false}}}]}"), failure("okta login failed"));
    EXPECT_EQ(stored(kLoginFile), "");
}

TEST_F(BrowserLogin, WithoutAClientUuidThePageIsToldAndNothingOpens) {
    // Takes away the id that SetUp gave, which the callback and the login log need.
    session_.context.client_uuid.reset();
    put(kLoginFile, "chatgpt");
    expect_outcome(run(), failure(std::string(kNoClientUuid)));
    EXPECT_THAT(opener_.targets(), IsEmpty());
    // The page gets an error frame of its own, besides the error that the run returns.
    const auto texts = frames();
    EXPECT_THAT(texts, Contains(R"({"payload":{"message":"external login requested but no client_uuid was available"},)"
                                R"("type":"bridge/login/error"})"));
    EXPECT_THAT(texts, Not(Contains(kReadyFrame)));
    EXPECT_EQ(stored(kLoginFile), "chatgpt");
}

TEST_F(BrowserLogin, AFailingOpenerFailsTheBootstrap) {
    // Makes the opener end with status 3, which must count as a page that was not opened.
    test_support::ScopedEnv failing("FAKE_OPENER_EXIT", "3");
    put(kLoginFile, "chatgpt");
    const auto outcome = run();
    ASSERT_FALSE(outcome);
    EXPECT_THAT(outcome.error().message, ::testing::StartsWith("failed to open browser for external login"));
    // A login whose page never opened keeps its selector, unlike one that fails after the page
    // opened, which leaves it empty.
    EXPECT_EQ(stored(kLoginFile), "chatgpt");
}

}  // namespace
}  // namespace vantrel::tov
