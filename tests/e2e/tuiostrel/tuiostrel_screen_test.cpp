// tuiostrel in tmux against the fake Ostrel server: the sign-on, what the screen looks like, the
// keys that post the screen, and typing into the fields.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/tuiostrel/sgr_screen.h"
#include "e2e/tuiostrel/tuiostrel_fixture.h"

namespace tuiostrel::e2e {
namespace {

constexpr Rgb kGreen{50, 170, 87};
constexpr Rgb kWhite{239, 243, 245};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{222, 26, 26};

using ScreenTest = TuiostrelTest;

TEST_F(ScreenTest, SignsOnAndDrawsTheFirstScreenWithItsAttributesAndTrueColours) {
    launch_against(script_of({sign_on_screen()}), "SIGN ON");
    EXPECT_EQ(tmux_->display("#{alternate_on}"), "1");

    auto sign_on = wait_for_request("sign-on", 1);
    EXPECT_EQ(sign_on["target"], "/ostrel/ostrel.aspx");
    auto first = wait_for_request("screen", 1);
    EXPECT_EQ(first["body"], "");
    EXPECT_EQ(first["target"], "/S-1/ostrel/ostrel.aspx?session=S-1&func=&transLationMode=false");

    // The indicator shows the focus field's position: row 3, column 10.
    ASSERT_TRUE(tmux_->wait_for_text("3/10"));
    SgrScreen screen(tmux_->capture(true));
    EXPECT_EQ(screen.text(30, 1, 7), "SIGN ON");
    StyledCell title = screen.at(30, 1);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.fg, kWhite);
    EXPECT_EQ(title.bg, kBlack);
    EXPECT_EQ(screen.at(2, 3).fg, kGreen);  // "User", attribute 20
    EXPECT_FALSE(screen.at(2, 3).bold);
    EXPECT_EQ(screen.at(2, 5).fg, kRed);  // "Alert", attribute 28
    EXPECT_EQ(screen.text(2, 22, 7), "F3=Exit");
    EXPECT_EQ(screen.at(2, 22).fg, kGreen);
    EXPECT_EQ(screen.text(1, 24, 7), "Welcome");
    EXPECT_EQ(screen.text(77, 24, 4), "3/10");
    EXPECT_TRUE(screen.at(80, 24).bold);
    // The user field: eight underlined green cells; the first holds the underline cursor in white.
    for (int x = 11; x < 18; ++x) {
        EXPECT_TRUE(screen.at(x, 3).underlined) << "column " << x;
        EXPECT_EQ(screen.at(x, 3).fg, kGreen) << "column " << x;
    }
    EXPECT_TRUE(screen.at(10, 3).underlined);
    EXPECT_EQ(screen.at(10, 3).fg, kWhite);
    EXPECT_EQ(screen.at(10, 3).underline_colour, kWhite);
    EXPECT_EQ(screen.at(18, 3).underlined, false);
}

TEST_F(ScreenTest, EveryPostingKeyIsSentUnderItsNameWithTheCursor) {
    struct Case {
        std::string tmux_key;
        std::string posted;
    };
    std::vector<Case> cases = {{"Enter", "ENTER"}, {"Escape", "ATTN"}, {"PPage", "ROLLDOWN"}, {"NPage", "ROLLUP"}};
    for (int n = 1; n <= 12; ++n) {
        cases.push_back({"F" + std::to_string(n), "F" + std::to_string(n)});
        cases.push_back({"S-F" + std::to_string(n), "F" + std::to_string(n + 12)});
    }
    // Numbered screens: once a screen's title shows, its fields are loaded and the next key may go.
    std::vector<nlohmann::json> screens;
    for (std::size_t n = 0; n <= cases.size(); ++n) {
        nlohmann::json screen = sign_on_screen();
        screen["output"][0]["dta"] = "SCREEN " + std::to_string(n) + ".";
        screens.push_back(screen);
    }
    launch_against(script_of(screens), "SCREEN 0.");
    std::size_t count = 1;
    for (const auto& c : cases) {
        tmux_->send_keys({c.tmux_key});
        auto request = wait_for_request("screen", ++count);
        EXPECT_EQ(request["form"]["key"], c.posted) << c.tmux_key;
        EXPECT_EQ(request["form"]["csrLin"], "3") << c.tmux_key;
        EXPECT_EQ(request["form"]["csrCol"], "10") << c.tmux_key;
        // The roll keys and Attn never carry fields.
        bool bare = c.posted == "ATTN" || c.posted == "ROLLUP" || c.posted == "ROLLDOWN";
        EXPECT_EQ(request["form"].contains("ses2.win.USR"), !bare) << c.tmux_key;
        ASSERT_TRUE(tmux_->wait_for_text("SCREEN " + std::to_string(count - 1) + "."));
    }
    EXPECT_EQ(requests_of("screen").size(), count);
}

TEST_F(ScreenTest, TypingFillsAFieldAdvancesToTheNextAndAnAutoEnterFieldPostsTheScreen) {
    launch_against(script_of({entry_screen(), titled_screen("NEXT")}), "ENTRY");
    wait_for_request("screen", 1);
    // Field A upper-cases and is full after three characters: the cursor moves on to B.
    tmux_->type("xyz");
    ASSERT_TRUE(tmux_->wait_for_text("5/10")) << tmux_->capture();
    SgrScreen screen(tmux_->capture(true));
    EXPECT_EQ(screen.text(10, 3, 3), "XYZ");
    EXPECT_EQ(requests_of("screen").size(), 1u) << "nothing is posted before B is full";

    // B enters on its own when full; the form carries both changed fields and the cursor.
    tmux_->type("q1");
    auto posted = wait_for_request("screen", 2);
    EXPECT_EQ(posted["form"]["key"], "ENTER");
    EXPECT_EQ(posted["form"]["ses2.win.A"], "XYZ");
    EXPECT_EQ(posted["form"]["ses2.win.B"], "q1");
    EXPECT_TRUE(tmux_->wait_for_text("NEXT"));
}

TEST_F(ScreenTest, KeysPressedWhileARequestIsOpenTakeEffectAfterTheReplyInOrder) {
    nlohmann::json slow = {{"reply", entry_screen()}, {"delay_ms", 1500}};
    launch_against(script_of({entry_screen(), slow, titled_screen("LAST")}), "ENTRY");
    wait_for_request("screen", 1);
    tmux_->send_keys({"Enter"});
    wait_for_request("screen", 2);
    // Typed during the slow reply: they land in the new screen's first field, then F5 posts them.
    tmux_->type("abc");
    tmux_->send_keys({"F5"});
    auto posted = wait_for_request("screen", 3);
    EXPECT_EQ(posted["form"]["key"], "F5");
    EXPECT_EQ(posted["form"]["ses2.win.A"], "ABC");
}

}  // namespace
}  // namespace tuiostrel::e2e
