// Agent sessions of the real tov-subsystem, spoken to as a client page does: "/ws" first, then
// "/agent?uuid=<its id>" and the init frame, with the fake agent program standing in for
// codex-app-server (its script in FAKE_CODEX_SCRIPT, every line it reads recorded). The user's
// home and data folders are temporary ones.
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/child_processes.h"
#include "support/file_contents.h"
#include "support/net_clients.h"
#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Json = nlohmann::json;

// The kernel keeps the first 15 bytes of a command name.
constexpr std::string_view kFakeAgentName = "fake_codex_app_";
const Headers kPageOrigin = {{"Origin", "http://127.0.0.1:1420"}};
// The workspace folder name that belongs to the origin above: the scheme is dropped, and dots and
// the colon become underscores.
const std::string kSlug = "127_0_0_1_1420";

// Compared with raw frame text, so the key order and the lack of spaces matter.
const std::string kKeyMissing = R"({"message":"key missing","type":"error"})";

// An API-key login that the agent program completes.
const Json kAcceptedKey = Json::parse(R"({"result": {"type": "apiKey"}, "actions": [{"send":
    {"method": "account/login/completed", "params": {"success": true}}}]})");

// Gives the exact text of an error frame. The JSON library writes object keys in sorted order
// without spaces, so "payload" comes before "type" and the result can be compared with a raw
// frame.
std::string bridge_error(std::string_view message) {
    return Json{{"payload", {{"message", message}}}, {"type", "bridge/error"}}.dump();
}

// Signal 0 delivers nothing and only checks that the pid exists. A process that has ended but was
// not reaped still exists for this check, so true means ended and reaped. Errors other than ESRCH,
// such as a missing permission, do not count as gone.
bool process_gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Holds one server, one page and one agent connection for each test. A test first writes the files
// the server should find, then calls `start`, then opens a session; the reading helpers work on
// the current `agent_` and collect into `frames_`.
class AgentSessions : public ::testing::Test {
protected:
    // Starts tov-subsystem with the agent program's script: {"methods": ..., "start": ...}.
    void start(Json script = Json::object()) {
        // Adds only what the test left out: a script that defines its own "account/login/start"
        // keeps it, while any other gets a login that succeeds.
        script["received"] = (temp_ / "received.log").string();
        if (!script.contains("methods")) script["methods"] = Json::object();
        if (!script["methods"].contains("account/login/start")) script["methods"]["account/login/start"] = kAcceptedKey;
        // The template for the global configuration has a different model name from the session's,
        // so a test can tell which one ended up in which file.
        temp_.write("resources/.codex/config.toml.default.file", "model = \"global-default\"\n");
        temp_.write("resources/.codex/config.toml.file", "model = \"session\"\n");
        temp_.write("resources/.codex/AGENTS.md.file", "Be brief.\n");
        fs::create_directories(temp_ / "home");
        // `emplace` also replaces a server left from an earlier call. Home and data folders point
        // into the temporary folder, and the unset variables keep the environment of whoever runs
        // the tests from supplying a key or another configuration folder.
        tov_.emplace(TovOptions{
            .args = {"--resource-dir", (temp_ / "resources").string()},
            .env = {{"CODEX_APP_SERVER_BIN", VANTREL_FAKE_CODEX_APP_SERVER},
                    {"FAKE_CODEX_SCRIPT", temp_.write("script.json", script.dump()).string()},
                    {"HOME", (temp_ / "home").string()},
                    {"XDG_DATA_HOME", (temp_ / "data").string()}},
            .env_unset = {"CODEX_HOME", "OPENAI_API_KEY", "XDG_CONFIG_HOME"}});
        ASSERT_TRUE(tov_->wait_ready());
    }

    // A page's "/ws" connection and its "/agent" connection with the init frame sent.
    void open_agent(std::string_view init = R"({"type":"init"})") {
        // The page connection is kept in a member because the agent connection refers to it by the
        // id read from its first frame.
        page_.emplace("/ws", kPageOrigin);
        auto hello = page_->read();
        ASSERT_TRUE(hello);
        page_id_ = Json::parse(*hello).value("uuid", "");
        agent_.emplace("/agent?uuid=" + page_id_, kPageOrigin);
        ASSERT_TRUE(agent_->connected());
        // An empty `init` sends nothing, so a test can choose the first frame itself or leave the
        // server waiting for one.
        if (!init.empty()) ASSERT_TRUE(agent_->send_text(init));
    }

    // Reads the agent socket's frames until one of type `type`; every frame read is kept.
    std::optional<Json> frame_of_type(std::string_view type) {
        // Parsing does not throw here: text that is not JSON gives a discarded value, is kept in
        // `frames_` and passed over. After a match, the wanted frame is `frames_.back()`. When no
        // further text can be read, the result is empty.
        while (auto text = agent_->read()) {
            frames_.push_back(*text);
            auto frame = Json::parse(*text, nullptr, false);
            if (frame.is_object() && frame.value("type", "") == type) return frame;
        }
        return std::nullopt;
    }

    // Opens a session and logs in with a key that the page sends, up to "bridge/session-ready".
    void open_ready_session() {
        open_agent();
        ASSERT_TRUE(frame_of_type("bridge/init"));
        // Read directly, so this frame does not enter `frames_`. It must be the very next one
        // after "bridge/init".
        EXPECT_EQ(agent_->read(), kKeyMissing);
        ASSERT_TRUE(agent_->send_text(R"({"type":"api-key","key":"sk-from-page"})"));
        ASSERT_TRUE(frame_of_type("bridge/session-ready")) << ::testing::PrintToString(frames_);
    }

    // The pid of the session's agent program, once it runs.
    int agent_program() {
        // Looks among the direct children of the server, and polls because the program starts some
        // time after the session opens. Returns 0 if none appears in time; callers check for that
        // before using it as a pid.
        std::vector<int> found;
        test_support::poll_until(test_support::kEventLimit, [&] {
            found = test_support::children_named(tov_->pid(), kFakeAgentName);
            return !found.empty();
        });
        return found.empty() ? 0 : found.front();
    }

    // Waits until the agent program has read a line containing `text`.
    bool agent_received(std::string_view text) {
        // The log file may not exist yet, so that is checked before reading. The search covers the
        // whole file, so a line from an earlier session in the same test matches too.
        return test_support::poll_until(test_support::kEventLimit, [&] {
            return fs::exists(temp_ / "received.log") &&
                   test_support::read_file(temp_ / "received.log").find(text) != std::string::npos;
        });
    }

    fs::path session_folder() const { return temp_ / "data" / "Vantrel" / "ai" / kSlug; }

    // Declared first, so it is destroyed last: the sockets and the server are gone before their
    // folder is removed.
    TempDir temp_{"tov-agent-e2e"};
    std::optional<TovProcess> tov_;
    std::optional<WsClient> page_;
    std::optional<WsClient> agent_;
    std::string page_id_;
    // Grows over the whole test and is cleared only where a test does so itself.
    std::vector<std::string> frames_;
};

TEST_F(AgentSessions, TheInitFrameComesFirst) {
    struct Case {
        const char* init;
        std::string error;
    };
    // Valid JSON of the wrong type, text that is no JSON, and an init message whose cookie is a
    // number. The last two give the page the same short error.
    const Case cases[] = {
        {R"({"type":"hello"})", "expected first agent websocket message to be type=init"},
        {"init please", "failed to parse agent init message"},
        {R"({"type":"init","cookie":7})", "failed to parse agent init message"},
    };
    // One server takes all three cases, so a refused session must leave it able to accept the
    // next.
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.init);
        open_agent("");
        // Neither a ping nor a binary frame counts as the first message: the binary one gets an
        // error, yet the connection stays open for the text frame that follows.
        ASSERT_TRUE(agent_->ping("hello?"));
        ASSERT_TRUE(agent_->send_binary("\x01"));
        EXPECT_EQ(agent_->read(),
                  R"({"message":"Binary websocket frames are not supported. Send a text init message instead.","type":"bridge/error"})");
        ASSERT_TRUE(agent_->send_text(c.init));
        std::vector<std::string> rest;
        // Collects what arrives until the close; exactly one error frame is expected and nothing
        // after it.
        EXPECT_TRUE(agent_->wait_closed(test_support::kEventLimit, &rest));
        EXPECT_EQ(rest, std::vector<std::string>{bridge_error(c.error)});
    }
    EXPECT_FALSE(fs::exists(temp_ / "data" / "Vantrel")) << "no workspace before the init message";
    // The precise reason, here the integer 7 given as cookie, goes to the log, while the page sees
    // only the general message.
    EXPECT_TRUE(tov_->log_contains("failed to parse agent init message: invalid type: integer `7`, expected a string"))
        << tov_->log();
}

TEST_F(AgentSessions, AKeyFromThePageStartsTheAgentInTheWorkspaceOfThePagesOrigin) {
    start();
    open_ready_session();
    // `frames_` begins with the "bridge/init" frame, the first one `open_ready_session` reads, and
    // ends with "bridge/session-ready".
    const auto& init = Json::parse(frames_.front());
    EXPECT_EQ(init, (Json{{"path", (session_folder() / ".codex" / "history").string()}, {"type", "bridge/init"}}));
    EXPECT_EQ(Json::parse(frames_.back()),
              (Json{{"cwd", session_folder().string()}, {"threadId", "thread-fake"}, {"type", "bridge/session-ready"}}));
    EXPECT_THAT(frames_, ::testing::Contains(R"({"payload":{"ready":true},"type":"bridge/login/ready"})"));

    // The workspace: the global config seeded, the session's agent home with its trust entry.
    EXPECT_EQ(test_support::read_file(temp_ / "home" / ".codex" / "config.toml"), "model = \"global-default\"\n");
    const auto config = test_support::read_file(session_folder() / ".codex" / "config.toml");
    // The trust entry is keyed by the full path of the session folder, and the session's own
    // template follows in the same file.
    EXPECT_THAT(config, HasSubstr("[projects.\"" + session_folder().string() + "\"]\ntrust_level = \"trusted\"\n"));
    EXPECT_THAT(config, HasSubstr("model = \"session\""));
    EXPECT_EQ(test_support::read_file(session_folder() / "AGENTS.md"), "Be brief.\n");
    for (const char* folder : {".codex/history", ".codex/artifacts"})
        EXPECT_TRUE(fs::is_directory(session_folder() / folder)) << folder;

    // The agent program: started in the session folder with the session's environment, logged in
    // with the page's key.
    const int pid = agent_program();
    ASSERT_NE(pid, 0);
    // The kernel shows the working directory of a process as a symbolic link.
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), session_folder());
    // The entries are separated by zero bytes. Searching for a zero byte before the name makes
    // sure a whole variable is matched: "PATH=" is not found inside another name that ends in
    // PATH. The colon after the folder in the PATH entry means that the folder comes first and
    // others follow.
    const auto environ = test_support::read_file("/proc/" + std::to_string(pid) + "/environ");
    for (const std::string& variable : std::vector<std::string>{
             "CODEX_HOME=" + (session_folder() / ".codex").string(), "OPENAI_API_KEY=sk-from-page",
          "CLIENT_UUID=" + page_id_, "VANTREL_ARTIFACT_BASE_URL=http://127.0.0.1:4875/api/artifacts",
          "PATH=" + fs::path(VANTREL_FAKE_CODEX_APP_SERVER).parent_path().string() + ":"})
        EXPECT_NE(environ.find(std::string(1, '\0') + variable), std::string::npos) << variable;
    // The key the page sent must also reach the login request, not just the environment.
    EXPECT_TRUE(agent_received(R"("apiKey":"sk-from-page","type":"apiKey")"));
}

TEST_F(AgentSessions, AStoredChoiceLogsInWithoutAskingThePage) {
    // Written before the server starts: the chosen login and its key are already in the workspace
    // of this origin.
    temp_.write("data/Vantrel/ai/" + kSlug + "/.codex/login.file", "apiKey");
    temp_.write("data/Vantrel/ai/" + kSlug + "/.codex/openai-api-key.file", "sk-stored\n");
    start();
    open_agent();
    ASSERT_TRUE(frame_of_type("bridge/session-ready")) << ::testing::PrintToString(frames_);
    EXPECT_THAT(frames_, ::testing::Not(::testing::Contains(kKeyMissing)));
    // The stored file ends with a newline, which must not become part of the key sent to the agent
    // program.
    EXPECT_TRUE(agent_received(R"("apiKey":"sk-stored","type":"apiKey")"));
}

// An installer presets the key with the template in the resource folder; the page is shown the
// key masked only, and sending back what it was shown keeps the stored key.
TEST_F(AgentSessions, ThePresetKeyLogsInAndThePageSeesKeysMasked) {
    const std::string preset = "sk-installer-preset-0123456789";
    // The template has a space before the key and a newline after it; the copy in the workspace is
    // expected without either.
    temp_.write("resources/.codex/openai-api-key.file", " " + preset + "\n");
    start();
    open_agent();
    ASSERT_TRUE(frame_of_type("bridge/session-ready")) << ::testing::PrintToString(frames_);
    EXPECT_THAT(frames_, ::testing::Not(::testing::Contains(kKeyMissing)));
    EXPECT_TRUE(agent_received(R"("apiKey":")" + preset + R"(","type":"apiKey")"));
    const auto key_file = session_folder() / ".codex" / "openai-api-key.file";
    EXPECT_EQ(test_support::read_file(key_file), preset);
    // Masked to the permission bits, the mode must be exactly 0600: the owner may read and write,
    // and group and others get nothing.
    EXPECT_EQ(fs::status(key_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Builds the frame the page gets in answer to a question about the key or a change of it.
    const auto snapshot = [](std::string_view key) {
        return Json{{"payload", {{"key", key}}}, {"type", "bridge/openai-api-key/snapshot"}};
    };
    ASSERT_TRUE(agent_->send_text(R"({"type":"bridge/openai-api-key/get"})"));
    // The masked form keeps "sk-", puts an ellipsis (U+2026) in the middle and shows the last four
    // characters, so the preset ending in 0123456789 becomes "sk-…6789".
    EXPECT_EQ(frame_of_type("bridge/openai-api-key/snapshot"), snapshot("sk-\u20266789"));
    // Sends the masked text back as if the user had saved the form unchanged. Storing it literally
    // would replace the working key with the mask, so the file is compared with the preset again.
    ASSERT_TRUE(agent_->send_text(Json{{"type", "bridge/openai-api-key/update"}, {"key", "sk-\u20266789"}}.dump()));
    EXPECT_EQ(frame_of_type("bridge/openai-api-key/snapshot"), snapshot("sk-\u20266789"));
    EXPECT_EQ(test_support::read_file(key_file), preset);
    // A real new key replaces the stored one while the session is running, and the answer shows
    // only its mask, "sk-…abcd".
    ASSERT_TRUE(agent_->send_text(R"({"type":"api-key","key":"sk-page-replacement-abcd"})"));
    EXPECT_EQ(frame_of_type("bridge/openai-api-key/snapshot"), snapshot("sk-\u2026abcd"));
    EXPECT_EQ(test_support::read_file(key_file), "sk-page-replacement-abcd");
    // Goes through each frame collected in this test, so a full key in any of them fails, not just
    // one in a snapshot.
    for (const auto& text : frames_) {
        EXPECT_EQ(text.find(preset), std::string::npos) << text;
        EXPECT_EQ(text.find("sk-page-replacement-abcd"), std::string::npos) << text;
    }
    EXPECT_EQ(tov_->log().find(preset), std::string::npos) << tov_->log();
}

TEST_F(AgentSessions, AFailedStartUpReachesThePageAndStopsTheAgentProgram) {
    struct Case {
        const char* name;
        Json script;
        std::string error;
    };
    // The first script answers "thread/start" with an error, whose JSON is then part of the
    // message to the page. The second makes the program exit with code 3 when the login request
    // arrives, before any login result. `start` keeps this entry because the script already
    // defines it.
    const Case cases[] = {
        {"thread refused", Json{{"methods", {{"thread/start", {{"error", {{"code", -1}, {"message", "no"}}}}}}}},
         R"(thread/start failed: {"code":-1,"message":"no"})"},
        {"exits early", Json{{"methods", {{"account/login/start", {{"actions", Json::array({{{"exit", 3}}})}}}}}},
         "codex-app-server exited during API-key login"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a login and key in place, start-up goes ahead without any message from the page, so
        // the failure comes from the script alone.
        temp_.write("data/Vantrel/ai/" + kSlug + "/.codex/login.file", "apiKey");
        temp_.write("data/Vantrel/ai/" + kSlug + "/.codex/openai-api-key.file", "sk-stored\n");
        start(c.script);
        open_agent();
        std::vector<std::string> rest;
        EXPECT_TRUE(agent_->wait_closed(test_support::kEventLimit, &rest));
        ASSERT_FALSE(rest.empty());
        // Frames such as "bridge/init" may come before it; the error has to be the last one before
        // the close.
        EXPECT_EQ(rest.back(), bridge_error(c.error));
        // The server is still running at this point, so the program has to end because its session
        // failed, not because the server stopped.
        EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] {
            return test_support::children_named(tov_->pid(), kFakeAgentName).empty();
        }));
        EXPECT_TRUE(tov_->log_contains("agent websocket session failed"));
        // Ends this server before the next case writes its files and starts another with a
        // different script.
        tov_.reset();
    }
}

// A turn that streams two deltas and then asks to run a command.
const Json kTurnScript = Json::parse(R"({"methods": {"turn/start": {"result": {"turn": {"id": "turn-1"}}, "actions": [
    {"send": {"method": "turn/started", "params": {"threadId": "thread-fake", "turn": {"id": "turn-1"}}}},
    {"send": {"method": "item/agentMessage/delta", "params": {"delta": "Hel", "turnId": "turn-1"}}},
    {"send": {"method": "item/agentMessage/delta", "params": {"delta": "lo", "turnId": "turn-1"}}},
    {"send": {"id": 70, "method": "item/commandExecution/requestApproval",
              "params": {"threadId": "thread-fake", "turnId": "turn-1", "itemId": "cmd-1", "command": "ls"}}}]}}})");

TEST_F(AgentSessions, ATurnStreamsToThePageWhichAnswersItsApprovalAndLeavesMidTurn) {
    start(kTurnScript);
    open_ready_session();
    // Noted while the program runs, so that its end can be checked after the page has gone.
    const int pid = agent_program();
    ASSERT_NE(pid, 0);

    // Once the session is ready, text that is not JSON is taken as the user's prompt and starts a
    // turn.
    ASSERT_TRUE(agent_->send_text("list the files"));
    EXPECT_TRUE(agent_received(R"("method":"turn/start")"));
    // Drops the frames from opening the session, so the deltas counted below belong to this turn.
    frames_.clear();
    std::optional<Json> approval;
    // Frames passed on from the agent program carry a "method" rather than a "type", so
    // `frame_of_type` cannot find them.
    while (auto text = agent_->read()) {
        frames_.push_back(*text);
        auto frame = Json::parse(*text, nullptr, false);
        if (frame.is_object() && frame.value("method", "") == "item/commandExecution/requestApproval") {
            approval = frame;
            break;
        }
    }
    ASSERT_TRUE(approval) << ::testing::PrintToString(frames_);
    std::vector<std::string> deltas;
    for (const auto& text : frames_) {
        auto frame = Json::parse(text, nullptr, false);
        if (frame.is_object() && frame.value("method", "") == "item/agentMessage/delta")
            deltas.push_back(frame["params"].value("delta", ""));
    }
    // The deltas arrive one by one and in order; they are not joined into "Hello".
    EXPECT_EQ(deltas, (std::vector<std::string>{"Hel", "lo"}));
    // The script's own request id reaches the page unchanged.
    EXPECT_EQ((*approval)["id"], 70);
    EXPECT_EQ((*approval)["params"].value("command", ""), "ls");

    // The plain word is enough: the server turns it into a JSON-RPC response carrying id 70, the
    // request that was waiting.
    ASSERT_TRUE(agent_->send_text("accept"));
    EXPECT_TRUE(agent_received(R"({"id":70,"jsonrpc":"2.0","result":{"decision":"accept"}})"));

    // The page goes away in the middle of the turn: the session ends and its agent program with it.
    agent_->drop();
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return process_gone(pid); }));
    // A page leaving in mid-turn is not logged as a failed session. The zero wait looks at the log
    // as it is, without spending the usual limit on a line that should not come.
    EXPECT_FALSE(tov_->log_contains("agent websocket session failed", std::chrono::milliseconds(0))) << tov_->log();
}

// Pages that send a close frame and keep their TCP connection open, as browsers do: each socket
// answers at once, a session ends in every stage, and its agent program's whole process group
// goes with it; the server's stop ends a session that waits for an external login at once too.
TEST_F(AgentSessions, ACloseFrameEndsTheSessionInEveryStageWhileThePageKeepsItsConnection) {
    // Differs only in the port, which is enough to make it another origin, so its session asks for
    // a key of its own.
    const Headers other_origin = {{"Origin", "http://127.0.0.1:1421"}};
    // Prepares the files itself instead of calling `start`, because this server needs further
    // variables for the external login.
    fs::create_directories(temp_ / "home");
    // Every session starts from the shipped default configuration, as in start().
    temp_.write("resources/.codex/config.toml.default.file", "model = \"global-default\"\n");
    temp_.write("resources/.codex/config.toml.file", "model = \"session\"\n");
    // The "grandchild" step makes the agent program start a second process in its own group, so
    // the test can tell ending the group from ending one process.
    const Json script{{"start", Json::array({{{"grandchild", "group"}}})},
                      {"methods", {{"account/login/start", kAcceptedKey}}}};
    // The fake opener stands in for the user's browser and writes to a log, which shows the test
    // when a login page would have been opened.
    tov_.emplace(TovOptions{
        .args = {"--resource-dir", (temp_ / "resources").string()},
        .env = {{"CODEX_APP_SERVER_BIN", VANTREL_FAKE_CODEX_APP_SERVER},
                {"FAKE_CODEX_SCRIPT", temp_.write("script.json", script.dump()).string()},
                {"VANTREL_OPENER", VANTREL_FAKE_OPENER},
                {"FAKE_OPENER_LOG", (temp_ / "opened.log").string()},
                {"VANTREL_LOGIN_URL", "https://login.example/?cb={callback}"},
                {"HOME", (temp_ / "home").string()},
                {"XDG_DATA_HOME", (temp_ / "data").string()}},
        .env_unset = {"CODEX_HOME", "OPENAI_API_KEY", "XDG_CONFIG_HOME"}});
    ASSERT_TRUE(tov_->wait_ready());
    // Counts whole lines, one for each login opened, and gives 0 until the log exists. The typed
    // zero matches the result type of `std::ranges::count`, since both returns of the lambda need
    // the same type.
    const auto opened_logins = [&] {
        if (!fs::exists(temp_ / "opened.log")) return std::ptrdiff_t{0};
        return std::ranges::count(test_support::read_file(temp_ / "opened.log"), '\n');
    };
    // The log covers the server's whole life, so the expected number grows from stage to stage: 1
    // here, then 2.
    const auto failed_sessions = [&](std::size_t n) { return tov_->log_count_reaches("agent websocket session failed", n); };

    // "/ws" and "/ready" answer a close frame and end the connection.
    {
        WsClient other("/ws", kPageOrigin);
        ASSERT_TRUE(other.read());
        // Sends the close frame without shutting down the connection, so an answer can only come
        // from the server reacting to the frame, not to a lost connection.
        ASSERT_TRUE(other.send_close_keeping_tcp());
        EXPECT_TRUE(other.close_answered()) << "/ws";
        WsClient ready("/ready");
        ASSERT_TRUE(ready.connected());
        ASSERT_TRUE(ready.send_close_keeping_tcp());
        EXPECT_TRUE(ready.close_answered()) << "/ready";
    }

    // Selecting the login.
    open_agent();
    ASSERT_TRUE(frame_of_type("bridge/init"));
    EXPECT_EQ(agent_->read(), kKeyMissing);
    ASSERT_TRUE(agent_->send_close_keeping_tcp());
    EXPECT_TRUE(agent_->close_answered());
    // A page that closes before login is logged as a failed session, which is how the test learns
    // that the session has ended.
    EXPECT_TRUE(failed_sessions(1)) << tov_->log();

    // Waiting for an external login.
    agent_.emplace("/agent?uuid=" + page_id_, kPageOrigin);
    // This agent connection reuses the page id from `open_agent`, as the "/ws" connection is still
    // open.
    ASSERT_TRUE(agent_->send_text(R"({"type":"init"})"));
    ASSERT_TRUE(frame_of_type("bridge/init"));
    ASSERT_TRUE(agent_->send_text(R"({"type":"bridge/login/start","provider":"okta"})"));
    // Waits for the opener's line, so the close frame arrives while the session is waiting for the
    // external login and not before.
    ASSERT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return opened_logins() == 1; }));
    ASSERT_TRUE(agent_->send_close_keeping_tcp());
    EXPECT_TRUE(agent_->close_answered());
    EXPECT_TRUE(failed_sessions(2)) << tov_->log();

    // The running session (a page of another origin): the agent program and the process it
    // started in its group are gone.
    agent_.emplace("/agent?uuid=" + page_id_, other_origin);
    ASSERT_TRUE(agent_->send_text(R"({"type":"init"})"));
    ASSERT_TRUE(frame_of_type("bridge/init"));
    EXPECT_EQ(agent_->read(), kKeyMissing);
    ASSERT_TRUE(agent_->send_text(R"({"type":"api-key","key":"sk-from-page"})"));
    ASSERT_TRUE(frame_of_type("bridge/session-ready")) << ::testing::PrintToString(frames_);
    // Neither earlier session got past the login, so the program found here belongs to this one.
    const int pid = agent_program();
    ASSERT_NE(pid, 0);
    std::vector<int> grandchildren;
    // The result of the poll is not needed; the size check that follows fails if nothing was found
    // in time.
    test_support::poll_until(test_support::kEventLimit, [&] {
        grandchildren = test_support::children_named(pid, kFakeAgentName);
        return !grandchildren.empty();
    });
    ASSERT_EQ(grandchildren.size(), 1u);
    // Taken before the close frame is sent, so the measured time covers everything until both
    // processes are gone.
    const auto closed_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(agent_->send_close_keeping_tcp());
    // Both pids are checked, because a child can live on after its parent and would then no longer
    // be listed under it.
    EXPECT_TRUE(test_support::poll_until(test_support::kEventLimit,
                                         [&] { return process_gone(pid) && process_gone(grandchildren.front()); }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed_at);
    // Written to the test report for information; the only limit on the time is that of the poll.
    RecordProperty("agent_program_gone_after_close_ms", std::to_string(took.count()));
    EXPECT_TRUE(agent_->close_answered());

    // The server's stop while a session waits for an external login.
    agent_.emplace("/agent?uuid=" + page_id_, kPageOrigin);
    // Back on the first origin, whose session asks for an external login again, so the opener's
    // log reaches two lines.
    ASSERT_TRUE(agent_->send_text(R"({"type":"init"})"));
    ASSERT_TRUE(frame_of_type("bridge/init"));
    ASSERT_TRUE(agent_->send_text(R"({"type":"bridge/login/start","provider":"okta"})"));
    ASSERT_TRUE(test_support::poll_until(test_support::kEventLimit, [&] { return opened_logins() == 2; }));
    tov_->stop();
    EXPECT_EQ(tov_->line_containing("stopped"), R"({"code":0,"event":"stopped"})");
    // Together with the next check this tells an orderly end from one forced by time: the handlers
    // finished by themselves before the limit.
    EXPECT_THAT(tov_->log(), HasSubstr("WS_SHUTDOWN: all handlers drained"));
    EXPECT_THAT(tov_->log(), ::testing::Not(HasSubstr("drain time limit reached")));
}

// How far a session has come when the server is told to stop.
enum class Stage { awaiting_init, selecting_login, starting_up, running };

// Adds the stage as a parameter to the fixture above; its tests are named `StopWithAgentSession`
// and run once for each stage listed at the end.
class StopWithAgentSession : public AgentSessions, public ::testing::WithParamInterface<Stage> {};

TEST_P(StopWithAgentSession, EndsTheSessionAndItsAgentProgramWellWithinTheDrain) {
    const Stage stage = GetParam();
    // Must be written before the server starts. With a stored key the session passes the login by
    // itself and goes on to start-up.
    if (stage == Stage::starting_up) {
        temp_.write("data/Vantrel/ai/" + kSlug + "/.codex/login.file", "apiKey");
        temp_.write("data/Vantrel/ai/" + kSlug + "/.codex/openai-api-key.file", "sk-stored\n");
    }
    // The agent program never creates the thread while starting up.
    start(stage == Stage::starting_up ? Json{{"methods", {{"thread/start", Json::object()}}}} : Json::object());
    // Stays 0 in the two stages before an agent program exists, and the check for its end is then
    // skipped.
    int pid = 0;
    switch (stage) {
        case Stage::awaiting_init:
            open_agent("");
            // No frame is sent to the page before its init message, so the log is the only sign
            // that the server has taken up the connection. Stopping earlier could find no session
            // to close.
            ASSERT_TRUE(tov_->log_contains("AGENT_HANDLER: request context resolved"));
            break;
        case Stage::selecting_login:
            open_agent();
            ASSERT_TRUE(frame_of_type("bridge/init"));
            EXPECT_EQ(agent_->read(), kKeyMissing);
            break;
        case Stage::starting_up:
            open_agent();
            // The program has read the request, and the script gives it neither a result nor an
            // error to send, so the session is held at this point when the stop comes.
            ASSERT_TRUE(agent_received(R"("method":"thread/start")"));
            pid = agent_program();
            break;
        case Stage::running:
            open_ready_session();
            pid = agent_program();
            break;
    }

    tov_->stop();
    // The server has to close the agent connection itself; the page sends no close frame in this
    // test.
    EXPECT_TRUE(agent_->wait_closed());
    EXPECT_EQ(tov_->line_containing("stopped"), R"({"code":0,"event":"stopped"})");
    const auto log = tov_->log();
    // The count is exact: the one open session is known to the server in each stage, including the
    // one that has not sent its init frame.
    EXPECT_THAT(log, HasSubstr("WS_SHUTDOWN: closing 1 agent websocket connection(s)"));
    EXPECT_THAT(log, HasSubstr("WS_SHUTDOWN: all handlers drained"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("drain time limit reached")));
    // Only a session stopped between login and ready reports this.
    if (stage == Stage::starting_up) EXPECT_THAT(log, HasSubstr("agent session shutdown during bootstrap"));
    if (pid != 0) {
        // Checked once, without polling. The "stopped" line has already been read, so the program
        // must have been reaped before the server printed it.
        EXPECT_TRUE(process_gone(pid)) << "the agent program is reaped before the server stops";
    }
    // The exit code of the process is checked as well as the code in its "stopped" event.
    auto status = tov_->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
}

// Indexed by the value of the stage, so the names must stay in the order of the enumerators, and a
// new stage needs a name here. GoogleTest accepts only letters, digits and underscores in these
// names, and each must be unique.
std::string stage_name(const ::testing::TestParamInfo<Stage>& info) {
    static const char* const names[] = {"AwaitingInit", "SelectingLogin", "StartingUp", "Running"};
    return names[static_cast<int>(info.param)];
}

// A stage runs only if it is listed here; adding an enumerator alone does not add a test.
INSTANTIATE_TEST_SUITE_P(Stages, StopWithAgentSession,
                         ::testing::Values(Stage::awaiting_init, Stage::selecting_login, Stage::starting_up,
                                           Stage::running),
                         stage_name);

}  // namespace
}  // namespace vantrel::testing
