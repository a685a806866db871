// The terminal commands' checks: the start request's rules and the order they are checked in,
// the start's failures with nothing left behind, terminal ids, and the owner check of the
// commands that name a session.
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/terminal/terminal_fixture.h"

namespace vantrel::sdk::terminal::test {
namespace {

struct StartCase {
    const char* what;
    const char* application;
    Json request;
    std::string refusal;  // a decoder's refusal when it ends in "..."
};

TEST_F(Terminals, AStartRequestIsCheckedInOrderAndRefusedWithItsText) {
    program("bin/tool", "exit 0");
    temp.write("pkg/bin/plain", "#!/bin/sh\n");  // not executable
    const Json key = "k";
    const std::vector<StartCase> cases = {
        {"permission first", "app.none", {{"command", "../x"}, {"terminalKey", " "}, {"cols", 1}, {"rows", 1}},
         "application app.none does not have permission terminal:open"},
        {"blank key", "app.one", {{"command", "../x"}, {"terminalKey", " \t "}, {"cols", 1}, {"rows", 1}},
         "terminal key cannot be empty"},
        {"arguments without command", "app.one",
         {{"command", "  "}, {"args", {"-l"}}, {"terminalKey", key}, {"cols", 1}, {"rows", 1}},
         "terminal arguments require a command"},
        {"absolute command", "app.one", {{"command", "/bin/sh"}, {"terminalKey", key}, {"cols", 1}, {"rows", 1}},
         "invalid application executable path: /bin/sh"},
        {"command as received", "app.one", {{"command", " bin/tool"}, {"terminalKey", key}, {"cols", 1}, {"rows", 1}},
         "application executable does not exist at " + (package / " bin/tool").string()},
        {"not executable", "app.one", {{"command", "bin/plain"}, {"terminalKey", key}, {"cols", 1}, {"rows", 1}},
         "could not start terminal process: Unable to spawn " + (package / "bin/plain").string() +
             " because it is not executable (Permission denied (os error 13))"},
        {"unknown application", "app.unknown", {{"terminalKey", key}, {"cols", 1}, {"rows", 1}},
         "application app.unknown does not have permission terminal:open"},
        {"missing key", "app.one", {{"cols", 1}, {"rows", 1}},
         "invalid args `request` for command `application_terminal_start`: missing field `terminalKey`..."},
        {"size beyond 16 bits", "app.one", {{"terminalKey", key}, {"cols", 65536}, {"rows", 1}},
         "invalid args `request` for command `application_terminal_start`: invalid value: integer `65536`..."},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got =
            refusal("application_terminal_start", {{"applicationId", c.application}, {"request", c.request}});
        if (c.refusal.ends_with("...")) {
            EXPECT_TRUE(got.starts_with(c.refusal.substr(0, c.refusal.size() - 3))) << got;
        } else {
            EXPECT_EQ(got, c.refusal);
        }
    }
    EXPECT_TRUE(service->check_terminal_owner("app.one", 1).has_value() == false) << "no session was made";
}

TEST_F(Terminals, IdsCountUpAndAreNotGivenAgainAfterASessionEnds) {
    program("bin/done", "exit 0");
    const std::uint64_t first = start_program("bin/done");
    const std::uint64_t second = start_program("bin/done");
    EXPECT_EQ(first, 1U);
    EXPECT_EQ(second, 2U);
    ASSERT_TRUE(events->wait_for_exit(first));
    EXPECT_EQ(start_program("bin/done"), 3U);
}

struct SessionCall {
    const char* command;
    Json arguments;  // applicationId and terminalId are added
};

TEST_F(Terminals, OnlyTheOwnerReachesASessionAndUnknownIdsAreNoLongerRunning) {
    program("bin/wait", "echo ready; read line; echo \"read=$line\"");
    const std::uint64_t id = start_program("bin/wait");
    ASSERT_TRUE(events->wait_for_output(id, "ready"));
    const std::vector<SessionCall> calls = {
        {"application_terminal_write", {{"data", {104, 105, 13}}}},
        {"application_terminal_resize", {{"cols", 10}, {"rows", 10}}},
        {"application_terminal_stop", Json::object()},
    };
    for (const SessionCall& c : calls) {
        SCOPED_TRACE(c.command);
        Json foreign = c.arguments, unknown = c.arguments;
        foreign["applicationId"] = "app.two";
        foreign["terminalId"] = id;
        unknown["applicationId"] = "app.one";
        unknown["terminalId"] = 99;
        EXPECT_EQ(refusal(c.command, foreign), "application does not own terminal " + std::to_string(id));
        EXPECT_EQ(refusal(c.command, unknown), "terminal session is no longer running: 99");
    }
    // Nothing of it reached the session: the owner's own write is the first it reads.
    EXPECT_EQ(write(id, "mine\r").value, Json(nullptr));
    ASSERT_TRUE(events->wait_for_output(id, "read=mine"));
    EXPECT_EQ(events->of(id).output.find("hi"), std::string::npos);
}

TEST_F(Terminals, WritingBytesOutsideAByteOrToAnEndedSessionIsRefused) {
    program("bin/done", "exit 0");
    const std::uint64_t id = start_program("bin/done");
    EXPECT_TRUE(refusal("application_terminal_write", {{"applicationId", "app.one"}, {"terminalId", id}, {"data", {256}}})
                    .starts_with("invalid args `data` for command `application_terminal_write`"));
    ASSERT_TRUE(events->wait_for_exit(id));
    // The waiter removes the session before it sends "exit".
    EXPECT_EQ(write(id, "x").refusal, "terminal session is no longer running: " + std::to_string(id));
    EXPECT_EQ(stop(id).refusal, "terminal session is no longer running: " + std::to_string(id));
}

TEST_F(Terminals, AStartDuringTheExitTimeShutdownIsRefusedAndLeavesNoChild) {
    const auto pid_file = temp / "pid";
    program("bin/note-pid", "echo $$ > \"$1\"; exec sleep 1000");
    stop_all();
    auto reply = call("application_terminal_start",
                      {{"applicationId", "app.one"},
                       {"request", {{"command", "bin/note-pid"}, {"args", {pid_file.string()}}, {"terminalKey", "k"},
                                    {"cols", 80}, {"rows", 24}}}});
    EXPECT_EQ(reply.refusal, "application is shutting down");
    // The child may have been killed before it noted its pid; if it did, it is gone and reaped.
    std::ifstream noted(pid_file);
    int pid = 0;
    if (noted >> pid) {
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

}  // namespace
}  // namespace vantrel::sdk::terminal::test
