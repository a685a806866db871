// tuiostrel's start: the command line (run directly), the debug log's file and lines, and the
// server certificate, verified unless --insecure.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/tuiostrel/command_run.h"
#include "e2e/tuiostrel/tuiostrel_fixture.h"

namespace tuiostrel::e2e {
namespace {

namespace fs = std::filesystem;

// One row of the command line table. An empty on_stdout or on_stderr matches whatever was written,
// because find("") succeeds at position 0, so such a row checks only the status and, for status 2,
// the usage text.
struct CommandLineCase {
    std::vector<std::string> args;
    int status;
    std::string on_stdout;  // a text that must appear there
    std::string on_stderr;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row as the command that
// was run, such as "tuiostrel -u", instead of as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << "tuiostrel";
    for (const auto& arg : c.args) *out << " " << arg;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, EndsBeforeAnythingElseWithTheRightStatusAndText) {
    const auto& c = GetParam();
    auto result = run_command(VANTREL_TUIOSTREL_PATH, c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.out.find(c.on_stdout), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(c.on_stderr), std::string::npos) << result.err;
    // This holds for each usage error, so the rows that name no text of their own still prove that
    // the program explained itself.
    if (c.status == 2) EXPECT_NE(result.err.find("Usage: tuiostrel [OPTIONS] --url <URL>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Tuiostrel, CommandLineTest,
    ::testing::Values(CommandLineCase{{}, 2, "", "--url"},
                      CommandLineCase{{"http://127.0.0.1:1"}, 2, "", ""},
                      CommandLineCase{{"-u"}, 2, "", ""},
                      CommandLineCase{{"-u", "http://a", "--debug=yes"}, 2, "", ""},
                      CommandLineCase{{"-u", "http://a", "-u", "http://b"}, 2, "", ""},
                      CommandLineCase{{"-u", "http://a", "--bogus"}, 2, "", ""},
                      CommandLineCase{{"--help"}, 0, "Ostrel in the terminal", ""},
                      CommandLineCase{{"-V"}, 0, "tuiostrel 0.1.0", ""}));

TEST(NoTerminal, WithoutATerminalSizeTheProgramEndsWithStatusOneBeforeAnyRequest) {
    // Standard input and output are pipes, and COLUMNS and LINES are not set: no size at all.
    auto result = run_command(VANTREL_TUIOSTREL_PATH, {"-u", "http://127.0.0.1:1"}, {}, {"COLUMNS", "LINES"});
    // Status 1 sets this failure apart from a rejected command line, which ends with 2.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("Error: ")) << result.err;
    EXPECT_EQ(result.out, "") << "nothing is drawn";
}

using StartTest = TuiostrelTest;

// One line of the debug log: UTC time with microseconds, the level in five characters, the source
// location, then the message.
const std::regex kLogLine(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z (TRACE|DEBUG| INFO| WARN|ERROR) [^ ]+:\d+: .*)");

TEST_F(StartTest, DebugModeWritesOneTimeStampedLogFileWithTheSessionsEvents) {
    // Two screens are scripted: one for the start and one to answer the Enter key below.
    start_server(script_of({sign_on_screen(), sign_on_screen()}));
    fs::path data = home_ / "data";
    start_tmux({{"XDG_DATA_HOME", data.string()}});
    launch("-d -u " + server_->origin());
    ASSERT_TRUE(tmux_->wait_for_text("SIGN ON"));
    tmux_->send_keys({"Enter"});
    // Waiting for the second request proves that Enter was handled before C-q ends the program;
    // the Fetch lines checked below depend on it.
    wait_for_request("screen", 2);
    tmux_->send_keys({"C-q"});
    // The log is read only after the program has ended, so no line is still being written.
    ASSERT_EQ(wait_for_status(), 0);

    fs::path folder = data / "ostrelterm" / "log";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    // The name is a year and five two-digit groups, as in 2024-01-02-03-04-05.log.
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(\d{4}(-\d\d){5}\.log)")))
        << files[0];
    // The mask leaves the nine read, write and execute bits, which must be exactly 0600: the owner
    // alone may read the log.
    EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    std::ifstream in(files[0]);
    std::vector<std::string> program_lines;
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(std::regex_match(line, kLogLine)) << line;
        // Only the part from ".cpp:" on is kept, so "main.cpp:12: Starting application" becomes
        // ".cpp:12: Starting application". The texts searched for below start with ": " to match
        // right after the line number. Lines without ".cpp:" are checked for their shape alone.
        if (line.find(".cpp:") != std::string::npos) program_lines.push_back(line.substr(line.find(".cpp:")));
    }
    auto has = [&](const std::string& text) {
        for (const auto& line : program_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(": Starting application"));
    EXPECT_TRUE(has(": Initializing start: "));
    EXPECT_TRUE(has(": Fetch Event start: Fetch(AppKeyEvent { code: Enter, kind: Press, modifiers: AppKeyModifiers(0x0) }) - "));
    EXPECT_TRUE(has(": Fetch params: {"));
    EXPECT_TRUE(has(": Exting application"));
    // The session id never shows in the clear.
    for (const auto& line : program_lines) EXPECT_EQ(line.find("S-1"), std::string::npos) << line;
}

TEST_F(StartTest, WithoutDebugNothingIsLogged) {
    fs::path data = home_ / "data";
    start_server(script_of({sign_on_screen()}));
    // SPDLOG_LEVEL asks for the most detailed logging, to show that the environment alone does not
    // start a log.
    start_tmux({{"XDG_DATA_HOME", data.string()}, {"SPDLOG_LEVEL", "trace"}});
    launch("-u " + server_->origin());
    ASSERT_TRUE(tmux_->wait_for_text("SIGN ON"));
    tmux_->send_keys({"C-q"});
    ASSERT_EQ(wait_for_status(), 0);
    // Not even the folder may appear, which is stricter than finding no log file in it.
    EXPECT_FALSE(fs::exists(data / "ostrelterm"));
}

TEST_F(StartTest, ASelfSignedCertificateIsRefusedUnlessInsecureIsGiven) {
    start_server(script_of({sign_on_screen()}), Transport::https_self_signed);
    start_tmux();
    launch("-u " + server_->origin());
    EXPECT_EQ(wait_for_status(), 1);
    // The refusal must come before the sign-on, so the server has recorded no such request.
    EXPECT_TRUE(requests_of("sign-on").empty());
    // The first run's "status=" text has to leave the pane before the second launch, or it could
    // be taken for the second run's result.
    tmux_->run_line("clear");
    ASSERT_TRUE(tmux_->wait_for([](const std::string& pane) { return pane.find("status=") == std::string::npos; }));

    launch("--insecure -u " + server_->origin());
    ASSERT_TRUE(tmux_->wait_for_text("SIGN ON"));
    tmux_->send_keys({"C-q"});
    EXPECT_EQ(wait_for_status(), 0);
    EXPECT_NE(tmux_->capture().find("warning: --insecure"), std::string::npos);
    // Both launches use the same server, so a count of one means that only the --insecure run
    // signed on.
    EXPECT_EQ(requests_of("sign-on").size(), 1u);
}

}  // namespace
}  // namespace tuiostrel::e2e
