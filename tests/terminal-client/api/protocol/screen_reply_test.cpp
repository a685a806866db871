// What a screen reply's steering keys do to the session, without the network.
#include <gtest/gtest.h>

#include "api/protocol/protocol_texts.h"
#include "api/protocol/screen_protocol.h"
#include "protocol_test_support.h"

namespace tuiostrel {
namespace {

using test::drain;
using test::field;
using test::make_app;

// Feeds single replies to apply_screen_reply and checks how they steer the session: the action
// returned, the messages posted to the loop, the cursor, the field list and the ping flag. Each
// row starts from the same App, with a cursor, one loaded field and pings off, so that a change
// and a missing change both show. A closing reply or a command leaves cursor and fields alone,
// while a screen resets the fields and may move the cursor. A last test destroys the receiving end
// of the queue to see which posts may fail.
struct ReplyCase {
    const char* label;
    const char* reply;
    ReplyAction action;
    std::vector<AppMessage> posted;
    Position cursor;        // from the start cursor {7, 9}
    bool fields_reset;      // the field list emptied and fields_loaded cleared
    bool ping_enabled;
};

class ScreenReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ScreenReply, SteersTheSession) {
    const auto& c = GetParam();
    App app = make_app();
    app.cursor = {7, 9};
    app.fields = {field("A", "x")};
    app.fields_loaded = true;
    // Off at the start, so that a true afterwards can only come from the reply.
    app.ping_enabled->store(false);
    auto reply = nlohmann::json::parse(c.reply);

    auto action = apply_screen_reply(app, reply);

    ASSERT_TRUE(action) << action.error().message;
    EXPECT_EQ(*action, c.action);
    EXPECT_EQ(app.reply, reply);  // stored whole, whatever it asks for
    EXPECT_EQ(drain(app), c.posted);
    EXPECT_EQ(app.cursor, c.cursor);
    // One expectation drives both checks, because the list and its flag change together: with the
    // flag cleared, the next draw parses the fields of the new reply.
    EXPECT_EQ(app.fields.empty(), c.fields_reset);
    EXPECT_EQ(app.fields_loaded, !c.fields_reset);
    EXPECT_EQ(app.ping_enabled->load(), c.ping_enabled);
}

// Must match the cursor that SteersTheSession sets; rows that expect no movement compare with it.
const Position kStart{7, 9};

INSTANTIATE_TEST_SUITE_P(
    Replies, ScreenReply,
    ::testing::Values(
        ReplyCase{"CloseTrue", R"({"close": true, "csrLin": 1})", ReplyAction::quit, {message::Quit{}}, kStart, false, false},
        ReplyCase{"CloseFalse", R"({"close": false})", ReplyAction::quit, {message::Quit{}}, kStart, false, false},
        ReplyCase{"CloseWinsOverCmd", R"({"close": true, "cmd": "X"})", ReplyAction::quit, {message::Quit{}}, kStart, false, false},
        ReplyCase{"CloseNotBoolean", R"({"close": "yes"})", ReplyAction::done, {}, kStart, true, true},
        ReplyCase{"CmdWaits", R"({"cmd": "CALL PGM", "cmdWait": "1", "csrLin": 2, "status": "-1"})",
                  ReplyAction::command, {message::Pco{"CALL PGM", true}}, kStart, false, false},
        ReplyCase{"CmdWaitOtherText", R"({"cmd": "C", "cmdWait": "2"})", ReplyAction::command, {message::Pco{"C", false}},
                  kStart, false, false},
        ReplyCase{"CmdWaitNumber", R"({"cmd": "C", "cmdWait": 1})", ReplyAction::command, {message::Pco{"C", false}},
                  kStart, false, false},
        ReplyCase{"Cursor", R"({"csrLin": 3, "csrCol": 40})", ReplyAction::done, {}, Position{40, 3}, true, true},
        ReplyCase{"CursorLow16Bits", R"({"csrLin": 65537, "csrCol": 65536})", ReplyAction::done, {}, Position{0, 1}, true, true},
        ReplyCase{"CursorNotNumbers", R"({"csrLin": "3", "csrCol": null})", ReplyAction::done, {}, kStart, true, true},
        ReplyCase{"CursorNegativeOrFractional", R"({"csrLin": -1, "csrCol": 2.5})", ReplyAction::done, {}, kStart, true, true},
        ReplyCase{"StatusRepeat", R"({"status": "-1", "csrLin": 4})", ReplyAction::repeat, {}, Position{7, 4}, true, false},
        ReplyCase{"StatusOther", R"({"status": "0"})", ReplyAction::done, {}, kStart, true, true},
        ReplyCase{"StatusNumber", R"({"status": -1})", ReplyAction::done, {}, kStart, true, true},
        ReplyCase{"NotAnObject", R"([1, 2])", ReplyAction::done, {}, kStart, true, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ScreenReplyQuit, FailsWhenTheLoopIsGoneButPcoDoesNot) {
    App app = make_app();
    { auto gone = std::move(app.receiver); }
    auto command = apply_screen_reply(app, nlohmann::json::parse(R"({"cmd": "C"})"));
    // The message had nowhere to go, yet a command still reports its action; the quit below turns
    // the same failure into an error.
    ASSERT_TRUE(command);
    EXPECT_EQ(*command, ReplyAction::command);
    auto quit = apply_screen_reply(app, nlohmann::json::parse(R"({"close": true})"));
    ASSERT_FALSE(quit);
    EXPECT_EQ(quit.error().message, protocol_text::kQuitNotPosted);
}

}  // namespace
}  // namespace tuiostrel
