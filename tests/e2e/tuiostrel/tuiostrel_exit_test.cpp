// How a tuiostrel session ends, seen from tmux: by Ctrl+Q (also while the server holds a request
// open), by the server, out of a screen that repeats, on a command of the server, with a server
// that cannot be reached or answers too much, and on SIGTERM. The terminal is given back every
// time.
#include <signal.h>

#include <fstream>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "e2e/tuiostrel/tuiostrel_fixture.h"

namespace tuiostrel::e2e {
namespace {

using ExitTest = TuiostrelTest;

// A loopback port that nothing listens on.
int closed_port() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

// The pid of the shell's child, the running program.
int program_pid(const TmuxSession& tmux) {
    std::string shell = tmux.display("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

TEST_F(ExitTest, CtrlQClosesTheSessionAndGivesTheTerminalBack) {
    launch_against(script_of({sign_on_screen()}), "SIGN ON");
    wait_for_request("screen", 1);
    tmux_->send_keys({"C-q"});
    EXPECT_EQ(wait_for_status(), 0);
    expect_terminal_given_back();
    auto close = requests_of("close");
    ASSERT_EQ(close.size(), 1u);
    EXPECT_EQ(close[0]["target"], "/S-1/ostrel/ostrel.aspx?session=S-1&func=&close=on");
}

TEST_F(ExitTest, CtrlQWhileTheServerHoldsARequestOpenClosesTheSession) {
    launch_against(script_of({sign_on_screen(), nlohmann::json{{"hold", true}}}), "SIGN ON");
    wait_for_request("screen", 1);
    tmux_->send_keys({"Enter"});
    wait_for_request("screen", 2);
    tmux_->send_keys({"C-q"});
    EXPECT_EQ(wait_for_status(), 0);
    expect_terminal_given_back();
    EXPECT_EQ(requests_of("close").size(), 1u);
}

TEST_F(ExitTest, AServerReplyThatClosesEndsTheSessionAfterTheClientsOwnCloseRequest) {
    launch_against(script_of({sign_on_screen(), nlohmann::json{{"close", false}}}), "SIGN ON");
    wait_for_request("screen", 1);
    tmux_->send_keys({"F3"});
    EXPECT_EQ(wait_for_status(), 0);
    expect_terminal_given_back();
    EXPECT_EQ(requests_of("screen").size(), 2u);
    EXPECT_EQ(requests_of("close").size(), 1u);
}

TEST_F(ExitTest, ACommandOfTheServerIsAnsweredWithEnterAndTheScreenShownBefore) {
    // The command reply names the user field, so the changed-field rule finds it there.
    nlohmann::json command = {{"cmd", "print report"}, {"cmdWait", "1"}};
    command["input"] = nlohmann::json::array({{{"id", "USR"}, {"dta", ""}}});
    launch_against(script_of({sign_on_screen(), command, titled_screen("AFTER")}), "SIGN ON");
    wait_for_request("screen", 1);
    tmux_->type("ann");
    tmux_->send_keys({"F6"});
    auto answered = wait_for_request("screen", 3);
    EXPECT_EQ(answered["form"]["key"], "ENTER");
    // The fields and the cursor of the screen shown before the command reply go with it.
    EXPECT_EQ(answered["form"]["ses2.win.USR"], "ann     ");
    EXPECT_EQ(answered["form"]["csrCol"], "13");
    EXPECT_EQ(answered["form"]["csrLin"], "3");
    EXPECT_TRUE(tmux_->wait_for_text("AFTER"));
    EXPECT_EQ(requests_of("screen").size(), 3u);
}

TEST_F(ExitTest, AScreenThatRepeatsForeverIsLeftWithCtrlQ) {
    nlohmann::json repeating = titled_screen("WORKING");
    repeating["status"] = "-1";
    nlohmann::json forever = {{"reply", repeating}, {"times", 0}};
    launch_against(script_of({sign_on_screen(), forever}), "SIGN ON");
    wait_for_request("screen", 1);
    tmux_->send_keys({"Enter"});
    ASSERT_TRUE(tmux_->wait_for_text("WORKING"));
    auto first_repeat = wait_for_request("screen", 6);
    // The same form every time.
    EXPECT_EQ(first_repeat["body"], wait_for_request("screen", 2)["body"]);

    tmux_->send_keys({"C-q"});
    EXPECT_EQ(wait_for_status(), 0);
    expect_terminal_given_back();
    EXPECT_EQ(requests_of("close").size(), 1u);
}

TEST_F(ExitTest, AnUnreachableServerEndsWithStatusOneAndTheErrorAfterTheTerminalIsBack) {
    start_tmux();
    launch("-u http://127.0.0.1:" + std::to_string(closed_port()));
    EXPECT_EQ(wait_for_status(), 1);
    expect_terminal_given_back();
    std::string pane = tmux_->capture();
    EXPECT_NE(pane.find("Error: "), std::string::npos) << pane;
    EXPECT_NE(pane.find("127.0.0.1"), std::string::npos) << pane;
}

TEST_F(ExitTest, AReplyOverTheSizeLimitEndsWithStatusOneAndSaysSo) {
    // One byte over the program's 64 MiB limit: a valid screen followed by spaces.
    nlohmann::json oversized = {{"reply", titled_screen("TOO LARGE")}, {"pad_to", 64 * 1024 * 1024 + 1}};
    launch_against(script_of({sign_on_screen(), oversized}), "SIGN ON");
    wait_for_request("screen", 1);
    tmux_->send_keys({"Enter"});
    EXPECT_EQ(wait_for_status(), 1) << tmux_->capture();
    expect_terminal_given_back();
    std::string pane = tmux_->capture();
    EXPECT_NE(pane.find("Error: the server's reply is larger than 64 MiB"), std::string::npos) << pane;
}

class SignalTest : public TuiostrelTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, ATerminatingSignalGivesTheTerminalBack) {
    launch_against(script_of({sign_on_screen()}), "SIGN ON");
    int pid = program_pid(*tmux_);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    // Ended by the signal itself: the shell reports 128 + its number.
    EXPECT_EQ(wait_for_status(), 128 + GetParam());
    expect_terminal_given_back();
    EXPECT_EQ(tmux_->display("#{mouse_any_flag}"), "0");
    EXPECT_EQ(tmux_->display("#{cursor_flag}"), "1");
}

INSTANTIATE_TEST_SUITE_P(Tuiostrel, SignalTest, ::testing::Values(SIGTERM, SIGHUP));

}  // namespace
}  // namespace tuiostrel::e2e
