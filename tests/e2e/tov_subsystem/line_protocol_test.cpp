// The program's command line, its control lines on standard output and the commands it
// reads on standard input, against the real tov-subsystem.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/tov_process.h"

namespace vantrel::testing {
namespace {

// The tests compare these lines as whole text, so the key order and spacing of the JSON count as
// much as its values. A normal start prints all three in this order.
constexpr std::string_view kStarting = R"({"event":"starting","subsystem":"tov"})";
constexpr std::string_view kStatus = R"({"event":"status","message":"loading configuration"})";
constexpr std::string_view kReady =
    R"({"event":"ready","http":"127.0.0.1:4875","websocket":["/ws","/agent","/mcp","/ready"]})";

// The message goes in without JSON escaping, so pass only text free of quotes, backslashes and
// control characters.
std::string error_line(std::string_view message) {
    return std::string(R"({"event":"error","fatal":true,"message":")") + std::string(message) + "\"}";
}

struct CommandLineCase {
    std::vector<std::string> args;
    std::string message;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of the type.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << ' ';
}

class CommandLineErrors : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineErrors, EndWithTheErrorLineAndStatusOne) {
    TovProcess tov({.args = GetParam().args});
    // The starting line comes before the arguments are judged, so even a rejected command line
    // prints it.
    EXPECT_EQ(tov.next_line(), kStarting);
    EXPECT_EQ(tov.next_line(), error_line(GetParam().message));
    EXPECT_EQ(tov.next_line(2s), std::nullopt) << "nothing after the error line";
    auto status = tov.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 1);
    // The message is reported twice, as JSON on standard output and in quotes after "Error:" in
    // the log, and both must carry the same text.
    EXPECT_NE(tov.log().find("Error: \"" + GetParam().message + "\""), std::string::npos) << tov.log();
}

// Arguments are judged from left to right and the first bad one decides: "--bogus --help" reports
// "--bogus", not the usage. Asking for help also ends as an error. The "--project-dir=/a" spelling
// is not split at the equals sign. In the last case the byte FF is not valid UTF-8 and comes back
// as the replacement character U+FFFD, whose bytes are EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    ::testing::Values(CommandLineCase{{"--help"}, "usage: tov-subsystem [--project-dir PATH]"},
                      CommandLineCase{{"-h"}, "usage: tov-subsystem [--project-dir PATH]"},
                      CommandLineCase{{"--project-dir"}, "--project-dir requires a path"},
                      CommandLineCase{{"--resource-dir", "/a", "--resource-dir"}, "--resource-dir requires a path"},
                      CommandLineCase{{"--bogus", "--help"}, "unknown argument: --bogus"},
                      CommandLineCase{{"--project-dir=/a"}, "unknown argument: --project-dir=/a"},
                      CommandLineCase{{"--resource-dir", "/a", "x\xff"}, "unknown argument: x\xEF\xBF\xBD"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LineProtocol, StopCommandRunsTheWholeLifecycle) {
    TovProcess tov;
    EXPECT_EQ(tov.next_line(), kStarting);
    EXPECT_EQ(tov.next_line(), kStatus);
    EXPECT_EQ(tov.next_line(), kReady);
    // A carriage return before the line feed is part of the line ending.
    tov.write_stdin("{\"event\":\"stop\"}\r\n");
    EXPECT_EQ(tov.next_line(), R"({"event":"stopping"})");
    EXPECT_EQ(tov.next_line(), R"({"code":0,"event":"stopped"})");
    auto status = tov.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    // Read after the exit, so that the lines written during the shutdown are in it.
    auto log = tov.log();
    EXPECT_NE(log.find("message_type=stop"), std::string::npos);
    EXPECT_NE(log.find("TOV_SERVER_SHUTDOWN: requested pid="), std::string::npos);
    EXPECT_NE(log.find("WS_SHUTDOWN: all handlers drained"), std::string::npos);
    EXPECT_EQ(log.find("waiting for handlers to drain"), std::string::npos) << "no connection was open";
    EXPECT_NE(log.find("TOV_SERVER_INIT: stopped addr=127.0.0.1:4875"), std::string::npos);
}

TEST(LineProtocol, EndOfInputStopsWithoutTheStoppingLine) {
    TovProcess tov;
    // This also uses up the startup lines, which is why the next line read below is already the
    // stopped line.
    ASSERT_TRUE(tov.wait_ready());
    tov.close_stdin();
    EXPECT_EQ(tov.next_line(), R"({"code":0,"event":"stopped"})");
    EXPECT_EQ(tov.wait_exit()->code, 0);
    EXPECT_NE(tov.log().find("subsystem stdin closed; starting graceful shutdown"), std::string::npos);
}

TEST(LineProtocol, InvalidAndOtherCommandsAreLoggedAndIgnored) {
    TovProcess tov;
    ASSERT_TRUE(tov.wait_ready());
    // Seven lines that do not form a command: no event, an event that is not a string, the same
    // key twice, an array with no element, one with two, a bare word, and text after the closing
    // brace. Two of them contain a complete stop command and still must not stop the program.
    const std::vector<std::string> invalid = {
        "{}", R"({"event":5})", R"({"event":"stop","event":"stop"})", "[]", R"(["stop","now"])", "stop",
        R"({"event":"stop"}x)"};
    for (const auto& line : invalid) tov.write_stdin(line + "\n");
    // These are well formed but name no known event. Names are compared exactly, so neither upper
    // case nor a leading space is forgiven, while an extra field does not make a line invalid.
    const std::vector<std::string> ignored = {R"({"event":"STOP"})", R"({"event":" stop"})",
                                              R"({"event":"restart","extra":[1]})"};
    for (const auto& line : ignored) tov.write_stdin(line + "\n");
    // An empty line and a line of spaces are skipped without a warning; otherwise the count below
    // would exceed seven.
    tov.write_stdin("\n   \n");
    // An array holding just the event name is accepted as another form of the command, and this is
    // what stops the program.
    tov.write_stdin("[\"stop\"]\n");
    // As this is the next line on standard output, none of the lines sent before it was answered
    // there.
    EXPECT_EQ(tov.next_line(), R"({"event":"stopping"})");
    EXPECT_EQ(tov.next_line(), R"({"code":0,"event":"stopped"})");
    EXPECT_EQ(tov.wait_exit()->code, 0);
    auto log = tov.log();
    std::size_t warnings = 0;
    for (auto at = log.find("ignored invalid subsystem command"); at != std::string::npos;
         at = log.find("ignored invalid subsystem command", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, invalid.size()) << log;
    EXPECT_NE(log.find("struct SubsystemCommand with 1 element"), std::string::npos) << log;
    EXPECT_NE(log.find("message_type=STOP"), std::string::npos);
    EXPECT_NE(log.find("message_type=restart"), std::string::npos);
}

// A login callback for a client that waits for no login is ignored; the link (which may carry
// the login's secrets) stays out of the log.
TEST(LineProtocol, ALoginCallbackWithoutAWaitingSessionIsIgnored) {
    TovProcess tov;
    ASSERT_TRUE(tov.wait_ready());
    // The link holds both a client id and a code. The checks below want the id in the log, for
    // tracing, and the code nowhere in it.
    tov.write_stdin(R"({"event":"login","url":"vantrel://auth/okta?client_uuid=0b5e0f0e-8a9b-4c3d-9e8f-0123456789ab&code=secret-code"})"
                    "\n");
    // A login without a link gets a log message of its own and does not disturb the stop that
    // follows.
    tov.write_stdin(R"({"event":"login"})" "\n");
    tov.write_stdin(R"({"event":"stop"})" "\n");
    EXPECT_EQ(tov.next_line(), R"({"event":"stopping"})");
    EXPECT_EQ(tov.next_line(), R"({"code":0,"event":"stopped"})");
    EXPECT_EQ(tov.wait_exit()->code, 0);
    const auto log = tov.log();
    EXPECT_NE(log.find("ignored login callback; no external login is pending"), std::string::npos) << log;
    EXPECT_NE(log.find("0b5e0f0e-8a9b-4c3d-9e8f-0123456789ab"), std::string::npos) << log;
    EXPECT_NE(log.find("ignored login command without a login callback link"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-code"), std::string::npos) << log;
}

TEST(LineProtocol, PortInUseEndsWithTheBindError) {
    // The test takes the program's port first. The socket must be bound and listening before the
    // program starts, or the program would get the port itself.
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(4875);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    TovProcess tov;
    EXPECT_EQ(tov.next_line(), kStarting);
    EXPECT_EQ(tov.next_line(), kStatus);
    // The status line still comes first, since the port is only bound after the configuration step
    // has been announced.
    EXPECT_EQ(tov.next_line(), error_line("Address already in use (os error 98)"));
    EXPECT_EQ(tov.wait_exit()->code, 1);
    EXPECT_NE(tov.log().find("TOV_SERVER_INIT: starting pid="), std::string::npos);
    EXPECT_EQ(tov.log().find("TOV_SERVER_INIT: listening"), std::string::npos);
    ::close(holder);
}

TEST(Logging, EmptyFilterSilencesEveryLine) {
    TovProcess tov({.env = {{"SPDLOG_LEVEL", ""}}});
    // Readiness is read from standard output, which the log filter does not touch, so it can be
    // awaited even with a silent log.
    ASSERT_TRUE(tov.wait_ready());
    tov.stop();
    EXPECT_EQ(tov.wait_exit()->code, 0);
    EXPECT_EQ(tov.log(), "");
}

TEST(Logging, DebugFilterWarnsAndStillWritesNoDebugLine) {
    TovProcess tov({.env = {{"SPDLOG_LEVEL", "debug"}}});
    ASSERT_TRUE(tov.wait_ready());
    tov.stop();
    EXPECT_EQ(tov.wait_exit()->code, 0);
    auto log = tov.log();
    // Asking for debug gives a notice that the level is disabled statically, while INFO lines are
    // still written.
    EXPECT_NE(log.find("disabled statically"), std::string::npos) << log;
    EXPECT_EQ(log.find("Z DEBUG "), std::string::npos) << log;
    EXPECT_NE(log.find(" INFO tov_subsystem"), std::string::npos) << log;
}

TEST(ProjectFolder, WorkingFolderWithCodexElseTheExecutablesFolder) {
    namespace fs = std::filesystem;
    const TempDir temp("tov-cwd");
    const fs::path& dir = temp.path();
    fs::create_directories(dir / ".codex");
    // The order matters: the first pass needs the ".codex" folder, and the second removes it and
    // starts again in the same working folder.
    for (bool with_codex : {true, false}) {
        if (!with_codex) fs::remove(dir / ".codex");
        // Without the default arguments and with both variables unset, only the working folder is
        // left to decide.
        TovProcess tov({.default_args = false, .env_unset = {"TOV_PROJECT_DIR", "VANTREL_RESOURCE_DIR"},
                        .cwd = dir.string()});
        ASSERT_TRUE(tov.wait_ready());
        tov.stop();
        EXPECT_EQ(tov.wait_exit()->code, 0);
        auto expected = with_codex ? dir : fs::path(tov_subsystem_path()).parent_path();
        // The space after the path ends the match, so a longer path that merely begins with the
        // expected one does not pass.
        EXPECT_NE(tov.log().find("project_dir=" + expected.string() + " "), std::string::npos) << tov.log();
    }
    // An empty TOV_PROJECT_DIR is used as it is, before VANTREL_RESOURCE_DIR.
    TovProcess tov({.default_args = false, .env = {{"TOV_PROJECT_DIR", ""}, {"VANTREL_RESOURCE_DIR", "/nowhere"}},
                    .cwd = dir.string()});
    ASSERT_TRUE(tov.wait_ready());
    tov.stop();
    EXPECT_EQ(tov.wait_exit()->code, 0);
    // The space directly after the equals sign shows that the logged value is empty: neither
    // "/nowhere" nor a fallback folder took its place.
    EXPECT_NE(tov.log().find("project_dir= "), std::string::npos) << tov.log();
}

}  // namespace
}  // namespace vantrel::testing
