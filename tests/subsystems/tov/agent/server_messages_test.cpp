// The agent program's lines on their way to the page, over a real "/agent" socket: forwarding
// (raw or re-serialised), the account and MCP server status frames, the turn state, and the
// approval flows with the answers that reach the agent program.
//
// To see what the session writes to the agent program, most tests use `cat` as the child: every
// answer comes back as its next line. The lines the agent program would write are handed to
// handle_app_server_message directly, as the session's reader would.
#include "subsystems/tov/agent/server_messages.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json/value.h"
#include "subsystems/tov/agent/agent_session_fixture.h"
#include "subsystems/tov/agent/log_capture.h"
#include "subsystems/tov/agent/message_approvals.h"

namespace vantrel::tov {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A notification that the page receives as it is: what comes after it shows that nothing else
// was sent before.
const std::string kMarker = R"({"method":"test/marker"})";

// Drives a session from both ends: lines go in as if the agent program had written them, and the
// tests read what reaches the page and what is written to the child. receive and answer each run
// the session's call and then the processing step that replays stored answers. Both read sides are
// ordered streams, so a test must take off each frame or line before it can check the next. The
// pending slots, the queue and the stored answers live in the fixture's session and carry over
// between calls within one test.
std::string command_request(int id, const std::string& command = "ls");

// Puts the quotes around the decision itself, so it suits plain words and not a decision that is a
// JSON object.
std::string decision_line(int id, const std::string& decision) {
    return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{"decision":")" + decision + R"("}})";
}

// Adds the two-step handling and the page and child checks to the fixture, which supplies the
// session, run and the read functions.
class ServerMessages : public agent_testing::AgentSessionFixture {
protected:
    // The agent program's side is `cat`: what the session writes to it comes back as lines.
    void echo_child() {
        // read_agent_line then returns exactly what the session wrote, in the same order.
        start_agent_program(
            AppServerCommand{.program = "/bin/cat", .args = {}, .working_folder = session.session_folder});
    }

    // One line of the agent program as the running session handles it: the handler, then the
    // processing step.
    void receive(const std::string& line) {
        // The handler shows or queues a request but does not replay a remembered decision; that
        // happens in the second call. Without it a request with a stored answer would stay
        // pending.
        const auto handled = run(handle_app_server_message(session, line));
        // A failed ASSERT returns from this helper only, so the calling test goes on.
        ASSERT_TRUE(handled) << handled.error().chain();
        const auto processed = run(auto_answer_stored_approval(session));
        ASSERT_TRUE(processed) << processed.error().chain();
    }

    // The page's text handed to the approvals, then the processing step; whether it answered.
    bool answer(const std::string& text) {
        // Gives false for text that is no answer, such as "maybe", and the request then stays
        // pending. An error also ends as false, after the EXPECT has recorded it.
        const auto answered = run(answer_pending_approval(session, text));
        EXPECT_TRUE(answered) << answered.error().chain();
        // An answer can bring a queued request to the front that has a stored answer of its own;
        // this step gets that one answered too.
        const auto processed = run(auto_answer_stored_approval(session));
        EXPECT_TRUE(processed) << processed.error().chain();
        return answered && *answered;
    }

    // The command request `id` is shown and the page answers it with `text`: the agent program
    // gets `decision`.
    void show_and_answer(int id, const std::string& text, const std::string& decision) {
        // Takes the shown request off the page's stream and the answer off the child's, so both
        // are empty again for the caller.
        receive(command_request(id));
        EXPECT_EQ(read_page_json()["id"], id);
        EXPECT_TRUE(answer(text));
        EXPECT_EQ(read_agent_line(), decision_line(id, decision));
    }

    // Checks that the page got nothing else before the marker.
    void expect_nothing_more() {
        // The marker is compact already, so forwarding leaves its text unchanged. A stray frame
        // would be read in its place and fail the comparison.
        receive(kMarker);
        EXPECT_EQ(read_page(), kMarker);
    }

    // A function that returns a value cannot use ASSERT, so a missing frame is recorded as a
    // failure and null is returned in its place.
    json::Value read_page_json() {
        const auto frame = read_page();
        if (!frame) {
            ADD_FAILURE() << "no frame";
            return nullptr;
        }
        return json::Value::parse(*frame);
    }
};

// The default command belongs to the declaration above and may not be repeated here. Neither id
// nor turnId enters the scope key, so two requests for the same command count as the same
// question.
std::string command_request(int id, const std::string& command) {
    return json::write(json::Value{{"id", id},
                                   {"method", "item/commandExecution/requestApproval"},
                                   {"params", {{"command", command}, {"cwd", "/tmp"}, {"turnId", "t"}}}});
}

// The key comes from the server and the tool, "mcp_tool_call:files:read" by default, so another
// server name is enough to make a different question.
std::string elicitation_request(int id, const std::string& server = "files") {
    return json::write(json::Value{{"id", id},
                                   {"method", "mcpServer/elicitation/request"},
                                   {"params",
                                    {{"serverName", server},
                                     {"mode", "form"},
                                     {"_meta",
                                      {{"codex_approval_kind", "mcp_tool_call"},
                                       {"tool_name", "read"},
                                       {"persist", {"session", "always"}}}}}}});
}

TEST_F(ServerMessages, ALineThatIsNotJsonReachesThePageByteForByte) {
    testing::LogCapture capture;
    // The double blank, the tab and the two UTF-8 bytes of é would give away any trimming,
    // rewriting or escaping on the way.
    const std::string line = "not json {\"a\": 1}  \t\xc3\xa9";
    receive(line);
    EXPECT_EQ(read_page(), line);
    const std::string log = capture.text();
    EXPECT_THAT(log, HasSubstr("direction=received peer=codex-app-server message_type=non-json\n"));
    EXPECT_THAT(log, HasSubstr("direction=sent peer=agent-client message_type=non-json\n"));
}

TEST_F(ServerMessages, JsonIsForwardedCompactWithSortedMembersAndLoggedBothWays) {
    testing::LogCapture capture;
    // This line is parsed and written anew: outer blanks go, id moves before method and a before
    // z, while 2.5 and é/ come out as they went in.
    receive(R"(  { "method" : "item/started", "params": {"z": [1, 2.5, "é/"], "a": null}, "id" : 9 } )");
    EXPECT_EQ(read_page(), R"({"id":9,"method":"item/started","params":{"a":null,"z":[1,2.5,"é/"]}})");
    const std::string log = capture.text();
    EXPECT_THAT(log, HasSubstr("direction=received peer=codex-app-server message_type=item/started message_id=9\n"));
    EXPECT_THAT(log, HasSubstr("direction=sent peer=agent-client message_type=item/started message_id=9\n"));
}

TEST_F(ServerMessages, AccountStatusFramesComeBeforeTheMessage) {
    struct Case {
        const char* name;
        std::string line;
        std::optional<std::string> status;  // the frame before the message
    };
    // The account answer is known by the integer id 3 together with an account member in result;
    // the method is ignored. Members that are missing become null in the frame. account/updated
    // does not pass on its email: "x" goes in and null comes out.
    const std::vector<Case> cases = {
        {"account answer",
         R"({"id":3,"result":{"account":{"type":"chatgpt","email":"a@b","planType":"plus"},"requiresOpenaiAuth":true}})",
         R"({"authMode":"chatgpt","email":"a@b","planType":"plus","requiresOpenaiAuth":true,"type":"bridge/auth-status"})"},
        {"id 3 whatever the method says", R"({"id":3,"method":"x","result":{"account":{"type":"apiKey"}}})",
         R"({"authMode":"apiKey","email":null,"planType":null,"requiresOpenaiAuth":null,"type":"bridge/auth-status"})"},
        {"an account that is no object", R"({"id":3,"result":{"account":null,"requiresOpenaiAuth":false}})",
         R"({"authMode":null,"email":null,"planType":null,"requiresOpenaiAuth":false,"type":"bridge/auth-status"})"},
        {"id 3 without an account", R"({"id":3,"result":{"requiresOpenaiAuth":true}})", std::nullopt},
        {"id 3.0 is not the account answer", R"({"id":3.0,"result":{"account":{"type":"apiKey"}}})", std::nullopt},
        {"id \"3\" is not the account answer", R"({"id":"3","result":{"account":{"type":"apiKey"}}})", std::nullopt},
        {"account/updated", R"({"method":"account/updated","params":{"authMode":"apiKey","planType":"pro","email":"x"}})",
         R"({"authMode":"apiKey","email":null,"planType":"pro","requiresOpenaiAuth":null,"type":"bridge/auth-status"})"},
        {"account/updated without params", R"({"method":"account/updated"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        receive(c.line);
        if (c.status) EXPECT_EQ(read_page(), *c.status);
        // The expected text is the case's line parsed and rewritten, because the page gets JSON in
        // sorted form and not the original bytes.
        EXPECT_EQ(read_page(), json::write(json::Value::parse(c.line)));
        // In the cases without a status this also rules out a frame sent after the message.
        expect_nothing_more();
    }
}

TEST_F(ServerMessages, McpStartupStatusFollowsTheForwardedNotification) {
    struct Case {
        const char* name;
        std::string line;
        std::string status;
    };
    // name and status have to be text, so 5 and ["ready"] both turn into "unknown". error is
    // handed on as the JSON value it is, here an object, and is null when absent.
    const std::vector<Case> cases = {
        {"without params", R"({"method":"mcpServer/startupStatus/updated"})",
         R"({"error":null,"name":"unknown","status":"unknown","type":"bridge/mcp-server-status"})"},
        {"failed", R"({"method":"mcpServer/startupStatus/updated","params":{"name":"files","status":"failed","error":{"code":1}}})",
         R"({"error":{"code":1},"name":"files","status":"failed","type":"bridge/mcp-server-status"})"},
        {"mistyped", R"({"method":"mcpServer/startupStatus/updated","params":{"name":5,"status":["ready"]}})",
         R"({"error":null,"name":"unknown","status":"unknown","type":"bridge/mcp-server-status"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so a line logged by an earlier one cannot satisfy the
        // check at the end.
        testing::LogCapture capture;
        receive(c.line);
        EXPECT_EQ(read_page(), json::write(json::Value::parse(c.line)));
        EXPECT_EQ(read_page(), c.status);
        expect_nothing_more();
        EXPECT_THAT(capture.text(), HasSubstr("mcp startup status"));
    }
}

TEST_F(ServerMessages, TheTurnStateFollowsTurnNotifications) {
    struct Step {
        std::string line;
        std::optional<std::string> turn;  // the current turn afterwards
    };
    // The steps share one session, so their order matters. A textual turnId is preferred to
    // turn.id: in the third step "t1" wins over "t0" and ends the turn. A completion without a
    // usable id ends whatever turn is current, and a start without one clears "t3".
    const std::vector<Step> steps = {
        {R"({"method":"turn/started","params":{"turn":{"id":"t1"}}})", "t1"},
        {R"({"method":"turn/completed","params":{"turn":{"id":"t0"}}})", "t1"},  // another turn
        {R"({"method":"turn/completed","params":{"turnId":"t1","turn":{"id":"t0"}}})", std::nullopt},
        {R"({"method":"turn/started","params":{"turnId":"t2"}})", "t2"},
        {R"({"method":"turn/completed","params":{"turnId":5}})", std::nullopt},  // no turn id
        {R"({"method":"turn/started","params":{"turnId":"t3"}})", "t3"},
        {R"({"method":"turn/started","params":{"turn":{"id":7}}})", std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        receive(step.line);
        EXPECT_EQ(read_page(), json::write(json::Value::parse(step.line)));
        EXPECT_EQ(session.current_turn_id, step.turn);
    }
}

TEST_F(ServerMessages, ASecondApprovalWaitsUntilTheFirstIsAnswered) {
    testing::LogCapture capture;
    echo_child();
    receive(command_request(7, "ls"));
    const auto first = read_page_json();
    EXPECT_EQ(first["id"], 7);
    EXPECT_EQ(first["params"]["_bridge"]["alreadyAnswered"], false);
    EXPECT_EQ(first["params"]["_bridge"]["scopeKey"], R"(command_execution:{"command":"ls","cwd":"/tmp","reason":null})");

    // Held back because 7 is pending; the marker that follows still gets through, so ordinary
    // messages do not wait behind approvals.
    receive(command_request(8, "pwd"));
    expect_nothing_more();
    ASSERT_EQ(session.approval_queue.size(), 1u);

    // Text that is no decision leaves 7 pending, so the next text can still answer it.
    EXPECT_FALSE(answer("maybe"));
    EXPECT_TRUE(answer(" Accept\n"));
    EXPECT_EQ(read_agent_line(), decision_line(7, "accept"));
    // Answering 7 is enough to bring 8 to the page; no further line from the agent program is
    // needed.
    const auto second = read_page_json();
    EXPECT_EQ(second["id"], 8);
    EXPECT_EQ(second["params"]["_bridge"]["scopeKey"], R"(command_execution:{"command":"pwd","cwd":"/tmp","reason":null})");
    ASSERT_TRUE(session.pending_command_approval);
    EXPECT_EQ(session.pending_command_approval->request_id, 8);
    EXPECT_TRUE(session.approval_queue.empty());
    // The queued request reached the page without a protocol log line of its own.
    EXPECT_THAT(capture.text(), Not(HasSubstr("peer=agent-client message_type=item/commandExecution/requestApproval "
                                              "message_id=8")));
}

TEST_F(ServerMessages, SessionIsRememberedAndAnswersTheNextIdenticalRequestAtOnce) {
    echo_child();
    show_and_answer(1, "SESSION", "acceptForSession");

    // Starts after the first answer, so the log line checked below can only belong to request 2.
    testing::LogCapture capture;
    receive(command_request(2));  // the same command in another turn
    // A request with a stored answer is still shown, marked as answered, and the agent program
    // gets its decision without any text from the page.
    const auto shown = read_page_json();
    EXPECT_EQ(shown["params"]["_bridge"]["alreadyAnswered"], true);
    EXPECT_EQ(shown["params"]["_bridge"]["rememberedChoice"], "acceptForSession");
    EXPECT_EQ(read_agent_line(), decision_line(2, "acceptForSession"));
    EXPECT_FALSE(session.pending_command_approval);
    EXPECT_THAT(capture.text(), HasSubstr("auto-answering stored command approval"));

    receive(command_request(3, "rm"));  // another command still asks
    EXPECT_EQ(read_page_json()["params"]["_bridge"]["alreadyAnswered"], false);
    EXPECT_TRUE(session.pending_command_approval);
}

TEST_F(ServerMessages, AQueuedRequestWithAStoredAnswerIsShownAndAnsweredWhenItsTurnComes) {
    echo_child();
    show_and_answer(1, "acceptForSession", "acceptForSession");

    // "pwd" has no stored answer, so it occupies the pending slot and makes the following requests
    // queue.
    receive(command_request(2, "pwd"));
    (void)read_page();
    receive(command_request(3));  // queued behind "pwd", yet answered already
    receive(command_request(4, "pwd"));
    expect_nothing_more();

    // One answer sets off a chain: 2 is declined, 3 is shown and answered from the stored
    // decision, and 4 is shown and stays pending, since nothing is stored for "pwd".
    EXPECT_TRUE(answer("decline"));
    EXPECT_EQ(read_agent_line(), decision_line(2, "decline"));
    EXPECT_EQ(read_page_json()["id"], 3);
    EXPECT_EQ(read_agent_line(), decision_line(3, "acceptForSession"));
    const auto fourth = read_page_json();
    EXPECT_EQ(fourth["id"], 4);
    EXPECT_EQ(fourth["params"]["_bridge"]["alreadyAnswered"], false) << "decline is not remembered";
    EXPECT_EQ(session.pending_command_approval->request_id, 4);
}

TEST_F(ServerMessages, AcceptIsNotRemembered) {
    echo_child();
    show_and_answer(1, "accept", "accept");
    // Same command and so the same key as request 1; a stored "accept" would have answered it
    // here.
    receive(command_request(2));
    EXPECT_EQ(read_page_json()["params"]["_bridge"]["alreadyAnswered"], false);
    ASSERT_TRUE(session.pending_command_approval);
    EXPECT_EQ(session.pending_command_approval->request_id, 2);
    EXPECT_TRUE(session.stored_answers.commands.empty());
}

TEST_F(ServerMessages, APersistOptionIsRememberedForItsToolAndMode) {
    echo_child();
    receive(elicitation_request(5));
    const auto shown = read_page_json();
    // The annotation offers the request's persist options after the three fixed words, and the
    // page may reply with any of them.
    EXPECT_EQ(shown["params"]["_bridge"],
              json::Value::parse(R"({"acceptedChoices":["accept","decline","cancel","session","always"],)"
                                 R"("alreadyAnswered":false,"rememberedChoice":null,"scopeKey":"mcp_tool_call:files:read"})"));
    // Matched regardless of case, but sent and remembered as "always", the request's own spelling.
    EXPECT_TRUE(answer("ALWAYS"));
    EXPECT_EQ(read_agent_line(),
              R"({"id":5,"jsonrpc":"2.0","result":{"action":"accept","content":{},"persist":"always"}})");

    testing::LogCapture capture;
    // Only the id differs from request 5, so key and mode fit the stored answer. The reply carries
    // the new id 6 with the old choice.
    receive(elicitation_request(6));
    const auto again = read_page_json();
    EXPECT_EQ(again["params"]["_bridge"]["rememberedChoice"], "always");
    EXPECT_EQ(read_agent_line(),
              R"({"id":6,"jsonrpc":"2.0","result":{"action":"accept","content":{},"persist":"always"}})");
    EXPECT_FALSE(session.pending_elicitation);
    EXPECT_THAT(capture.text(), HasSubstr("auto-answering stored MCP elicitation"));

    // The tool is the same, but its key is now mcp_tool_call:other-server:read, for which nothing
    // is stored.
    receive(elicitation_request(7, "other-server"));
    EXPECT_EQ(read_page_json()["params"]["_bridge"]["alreadyAnswered"], false);
    EXPECT_TRUE(session.pending_elicitation);
}

TEST_F(ServerMessages, ResolvedClearsThePendingCommandApprovalButNotAnElicitation) {
    echo_child();
    receive(elicitation_request(11));
    (void)read_page();
    // Queued behind the elicitation, so the next frame the page gets is the notification below and
    // not this request.
    receive(command_request(12));
    // Names the pending elicitation's own id, and still the notification is merely forwarded: the
    // slot and the queue stay as they are.
    receive(R"({"method":"serverRequest/resolved","params":{"requestId":11}})");
    (void)read_page();
    EXPECT_TRUE(session.pending_elicitation) << "an elicitation stays until the page answers";
    EXPECT_EQ(session.approval_queue.size(), 1u);

    // The page's answer is what frees the slot, and command 12 then moves up from the queue.
    EXPECT_TRUE(answer("cancel"));
    EXPECT_EQ(read_agent_line(), R"({"id":11,"jsonrpc":"2.0","result":{"action":"cancel"}})");
    EXPECT_EQ(read_page_json()["id"], 12);
    receive(command_request(13));  // queued behind 12

    receive(R"({"method":"serverRequest/resolved","params":{"requestId":12.0}})");
    (void)read_page();
    EXPECT_EQ(session.pending_command_approval->request_id, 12) << "12.0 is not the request's id";
    // With the integer id the command is dropped without an answer to the agent program. The page
    // gets the notification first and the next queued request after it.
    receive(R"({"method":"serverRequest/resolved","params":{"requestId":12}})");
    EXPECT_EQ(read_page(), R"({"method":"serverRequest/resolved","params":{"requestId":12}})");
    EXPECT_EQ(read_page_json()["id"], 13) << "the next queued request is shown";
    EXPECT_EQ(session.pending_command_approval->request_id, 13);
}

TEST_F(ServerMessages, AFailedWriteOfAnAnswerIsTheCallersError) {
    // The child closes its stdin and says so. (An ended child's stdout can reach its end before
    // the kernel has let go of the child's stdin, so the end of the output proves nothing.)
    start_agent_program(AppServerCommand{.program = "/bin/sh",
                                         .args = {"-c", "exec 0<&-; echo stdin-closed; exec sleep 60"},
                                         .working_folder = session.session_folder});
    // Waits until the shell has closed its stdin; an answer written earlier could still find a
    // reader and succeed. The sleep keeps the child alive meanwhile.
    ASSERT_EQ(read_agent_line(), "stdin-closed");
    receive(command_request(1));
    (void)read_page();
    // Called directly and not through answer, which would record the expected error as a test
    // failure.
    const auto answered = run(answer_pending_approval(session, "session"));
    ASSERT_FALSE(answered);
    EXPECT_EQ(answered.error().message, "Broken pipe (os error 32)");
    // The slot is cleared although the answer did not get out, so the same request cannot be
    // answered a second time.
    EXPECT_FALSE(session.pending_command_approval);

    // The next one is answered from the remembered decision, and that write fails too.
    ASSERT_TRUE(run(handle_app_server_message(session, command_request(2))));
    // Shows that "session" was remembered even though writing that answer failed.
    EXPECT_EQ(read_page_json()["params"]["_bridge"]["alreadyAnswered"], true);
    const auto processed = run(auto_answer_stored_approval(session));
    ASSERT_FALSE(processed);
    EXPECT_EQ(processed.error().message, "Broken pipe (os error 32)");
}

TEST_F(ServerMessages, ARequestWithAnUnusableIdIsAnOrdinaryMessage) {
    // The ids are JSON text to be spliced into the line. 9223372036854775808 is one above the
    // largest signed 64-bit value.
    for (const std::string id : {R"("7")", "7.0", "9223372036854775808", "null"}) {
        SCOPED_TRACE(id);
        const std::string line =
            R"({"id":)" + id + R"(,"method":"item/commandExecution/requestApproval","params":{"command":"ls"}})";
        receive(line);
        // The page gets the line without a _bridge member, and the checks below show that it takes
        // up neither the slot nor the queue.
        EXPECT_EQ(read_page(), json::write(json::Value::parse(line)));
        EXPECT_FALSE(session.pending_command_approval);
        EXPECT_TRUE(session.approval_queue.empty());
    }
    // The smallest signed 64-bit value is a usable id, and the number is written back without
    // loss.
    receive(R"({"id":-9223372036854775808,"method":"item/commandExecution/requestApproval"})");
    EXPECT_EQ(read_page(), R"({"id":-9223372036854775808,"method":"item/commandExecution/requestApproval"})")
        << "without params there is no annotation";
    // Missing params do not stop the request from becoming pending; its key is built from nulls.
    ASSERT_TRUE(session.pending_command_approval);
    EXPECT_EQ(session.pending_command_approval->scope_key, R"(command_execution:{"command":null,"cwd":null,"reason":null})");
}

TEST_F(ServerMessages, TheFakeAgentProgramsRequestsAreShownOneAtATime) {
    // The script tells the fake program to send both requests at its start, so here the lines come
    // from a real child process and not from the test.
    start_fake_agent_program(R"({"start":[{"send":)" + command_request(21) + R"(},{"send":)" +
                             elicitation_request(22) + R"(}]})");
    for (int line = 0; line < 2; ++line) {
        const auto read = read_agent_line();
        // Stops before the dereference if the child gave no line.
        ASSERT_TRUE(read);
        receive(*read);
    }
    // Both requests have been handled by now, yet the page has just the first; 22 is in the queue.
    EXPECT_EQ(read_page_json()["id"], 21);
    expect_nothing_more();
    EXPECT_TRUE(answer("accept"));
    // One queue serves both kinds: answering the command brings up the elicitation, complete with
    // its annotation.
    const auto second = read_page_json();
    EXPECT_EQ(second["id"], 22);
    EXPECT_EQ(second["params"]["_bridge"]["scopeKey"], "mcp_tool_call:files:read");
    EXPECT_TRUE(session.pending_elicitation);
}

}  // namespace
}  // namespace vantrel::tov
