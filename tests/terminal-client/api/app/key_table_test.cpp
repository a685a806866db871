// The application loop's key table: which keys post what, and which act on the screen state.
#include "api/app/key_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/keys/message_text.h"
#include "runtime/channel.h"

namespace tuiostrel {
namespace {

// The character is 0 for these kinds, and `number` matters only for F: key(AppKeyCodeKind::F,
// SHIFT, 12) is Shift+F12.
AppKeyEvent key(AppKeyCodeKind kind, std::uint8_t modifiers = 0, std::uint8_t number = 0) {
    return AppKeyEvent{AppKeyCode{kind, 0, number}, AppKeyEventKind::Press, AppKeyModifiers{modifiers}};
}
AppKeyEvent ch(char32_t c, std::uint8_t modifiers = 0) {
    return AppKeyEvent{AppKeyCode{AppKeyCodeKind::Char, c, 0}, AppKeyEventKind::Press, AppKeyModifiers{modifiers}};
}

class KeyTableTest : public ::testing::Test {
protected:
    KeyTableTest() {
        // The Ctrl+A test derives its far corner from this width and height.
        app.reply = nlohmann::json{{"width", 80}, {"height", 24}, {"errLin", 24}};
        // One entry field "F" of length 4 at (10, 3), text "abcd", under the cursor.
        InputField field{.id = "F", .text = "abcd", .attribute = "20", .x = 10, .y = 3, .length = 4, .screen_width = 80};
        app.fields = {field};
        // The reply has no input list, so the field is put in by hand and marked as loaded with
        // it.
        app.fields_loaded = true;
        // The first cell of the field, so typing replaces "abcd" from the "a" on.
        app.cursor = {10, 3};
    }

    // What the key posted, as trace texts.
    std::vector<std::string> posted() {
        // Reading empties the channel, so each call returns only what was posted since the last
        // one, in order. Tests that check twice rely on this.
        std::vector<std::string> out;
        while (auto message = app.receiver.try_receive()) out.push_back(to_string(*message));
        return out;
    }

    // Static because it runs in the initializer of `app`, before the fixture is complete. Both
    // ends belong to one channel, so what a key posts through the sender can be read back from the
    // same App.
    static App make_app() {
        auto [sender, receiver] = vantrel::rt::unbounded_channel<AppMessage>();
        return App{.sender = std::move(sender), .receiver = std::move(receiver)};
    }

    App app = make_app();
};

struct PostCase {
    AppKeyEvent key;
    std::string message;  // "" when nothing is posted
};

// The parameter interface is added to the ordinary fixture, so these cases and the TEST_F ones
// start from the same screen.
class KeyPosts : public KeyTableTest, public ::testing::WithParamInterface<PostCase> {};

TEST_P(KeyPosts, PostsItsMessageAndLeavesTheFieldAlone) {
    const auto& c = GetParam();
    // `none` means the caller has nothing left to do; the message alone carries the key's effect.
    EXPECT_EQ(handle_key(app, c.key), KeyFollowUp::none);
    std::vector<std::string> expected;
    if (!c.message.empty()) expected.push_back(c.message);
    EXPECT_EQ(posted(), expected);
    EXPECT_EQ(app.fields[0].text, "abcd");
}

const std::string kShift = "AppKeyModifiers(SHIFT)";
const std::string kNone = "AppKeyModifiers(0x0)";

// The trace text of a posted key: fetch("F(1)", kNone) gives "Fetch(AppKeyEvent { code: F(1),
// kind: Press, modifiers: AppKeyModifiers(0x0) })".
std::string fetch(const std::string& code, const std::string& modifiers) {
    return "Fetch(AppKeyEvent { code: " + code + ", kind: Press, modifiers: " + modifiers + " })";
}

// Shift travels inside the posted event and does not change the key's code: Shift+F12 is posted as
// F(12) with SHIFT, not as F(24). Arrows post a step of columns, then rows, so Up is (0, -1) and
// Down is (0, 1). Esc posts here only because the fixture has no selection.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPosts,
    ::testing::Values(
        PostCase{ch(U'q', CONTROL), "Quit"},
        PostCase{key(AppKeyCodeKind::Enter), fetch("Enter", kNone)},
        PostCase{key(AppKeyCodeKind::Enter, SHIFT), fetch("Enter", kShift)},
        PostCase{key(AppKeyCodeKind::PageUp), fetch("PageUp", kNone)},
        PostCase{key(AppKeyCodeKind::PageDown), fetch("PageDown", kNone)},
        PostCase{key(AppKeyCodeKind::Esc), fetch("Esc", kNone)},
        PostCase{key(AppKeyCodeKind::F, 0, 1), fetch("F(1)", kNone)},
        PostCase{key(AppKeyCodeKind::F, SHIFT, 12), fetch("F(12)", kShift)},
        PostCase{key(AppKeyCodeKind::F, 0, 13), ""},  // F13 as such posts nothing
        PostCase{key(AppKeyCodeKind::F, 0, 24), ""},
        PostCase{key(AppKeyCodeKind::Left),
                 "MoveCursor(-1, 0, AppKeyEvent { code: Left, kind: Press, modifiers: AppKeyModifiers(0x0) })"},
        PostCase{key(AppKeyCodeKind::Right),
                 "MoveCursor(1, 0, AppKeyEvent { code: Right, kind: Press, modifiers: AppKeyModifiers(0x0) })"},
        PostCase{key(AppKeyCodeKind::Up),
                 "MoveCursor(0, -1, AppKeyEvent { code: Up, kind: Press, modifiers: AppKeyModifiers(0x0) })"},
        PostCase{key(AppKeyCodeKind::Down, SHIFT),
                 "MoveCursor(0, 1, AppKeyEvent { code: Down, kind: Press, modifiers: AppKeyModifiers(SHIFT) })"}));

TEST_F(KeyTableTest, CharactersAndEditingKeysEditTheFieldUnderTheCursor) {
    // The field is overwritten, not inserted into: "Q" replaces the "a" at column 10 and the
    // cursor moves on, so the "x" below replaces the "b".
    handle_key(app, ch(U'Q', CONTROL | SHIFT));  // Ctrl with an upper-case Q is typed like any other
    EXPECT_EQ(app.fields[0].text, "Qbcd");
    handle_key(app, ch(U'x'));
    EXPECT_EQ(app.fields[0].text, "Qxcd");
    handle_key(app, key(AppKeyCodeKind::Home));  // Home without Control edits (to the field's start)
    EXPECT_EQ(app.cursor, (Position{10, 3}));
    EXPECT_FALSE(app.ruler);
    EXPECT_TRUE(posted().empty());
}

TEST_F(KeyTableTest, EscWithASelectionOnlyClearsItAndASecondEscPostsAttn) {
    app.selection_anchor = Position{1, 1};
    app.selection_end = Position{5, 5};
    handle_key(app, key(AppKeyCodeKind::Esc));
    EXPECT_FALSE(app.selection_anchor);
    EXPECT_FALSE(app.selection_end);
    EXPECT_TRUE(posted().empty());
    // The first Esc removed the selection, so the same key now falls through to its ordinary post.
    handle_key(app, key(AppKeyCodeKind::Esc));
    EXPECT_EQ(posted(), std::vector<std::string>{fetch("Esc", kNone)});
}

TEST_F(KeyTableTest, TogglesAndSelection) {
    handle_key(app, key(AppKeyCodeKind::Insert));
    EXPECT_TRUE(app.insert_mode);
    handle_key(app, key(AppKeyCodeKind::Insert));
    EXPECT_FALSE(app.insert_mode);
    // Control turns Home from a cursor move into the ruler switch.
    handle_key(app, key(AppKeyCodeKind::Home, CONTROL));
    EXPECT_TRUE(app.ruler);

    // Must come before Ctrl+A, while there is still no selection to copy.
    handle_key(app, ch(U'c', CONTROL));  // nothing selected: no copy
    EXPECT_FALSE(app.copy_requested);
    handle_key(app, ch(U'a', CONTROL));
    EXPECT_EQ(app.selection_anchor, (Position{1, 1}));
    // One less than the 80 by 24 of the reply in each direction, with the anchor at (1, 1) and not
    // at (0, 0).
    EXPECT_EQ(app.selection_end, (Position{79, 23}));
    handle_key(app, ch(U'c', CONTROL));
    EXPECT_TRUE(app.copy_requested);

    // The handler does not deliver the clipboard's text itself; its return value asks the caller
    // to read it. The check after this also covers the earlier keys of the test, as nothing has
    // drained the channel before.
    EXPECT_EQ(handle_key(app, ch(U'v', CONTROL)), KeyFollowUp::read_clipboard);
    EXPECT_TRUE(posted().empty());
}

TEST_F(KeyTableTest, CtrlAOnAScreenWithoutASizeChangesNothing) {
    // An empty object has neither width nor height, so there is no far corner to select up to, and
    // the anchor must stay unset too.
    app.reply = nlohmann::json::object();
    handle_key(app, ch(U'a', CONTROL));
    EXPECT_FALSE(app.selection_anchor);
}

}  // namespace
}  // namespace tuiostrel
