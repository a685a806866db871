// Typing into fields: overwrite and insert, upper case, the editing keys and the automatic advance.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "component/field_editing.h"
#include "terminal-client/screen_test_support.h"

namespace tuiostrel {
namespace {

using testing::field;

// Feeds single key events to edit_field and checks the three things it can change: the field's
// text, the cursor and the messages posted to the loop. Moving on to another field shows up as a
// posted Tab or Enter key, not as a cursor jump. Most rules sit in one table over a field of eight
// cells; the tests after it cover wrapped fields, a cursor outside the field and overlapping
// fields.
AppKeyEvent key(AppKeyCodeKind kind, std::uint8_t modifiers = 0) {
    AppKeyEvent k;
    k.code.kind = kind;
    k.modifiers.bits = modifiers;
    return k;
}
AppKeyEvent ch(char32_t c, std::uint8_t modifiers = 0) {
    AppKeyEvent k = key(AppKeyCodeKind::Char, modifiers);
    k.code.ch = c;
    return k;
}

class Editing : public ::testing::Test {
protected:
    // One field of length 8 at column 10 of row 4.
    InputField& one_field(std::string text, std::uint8_t flags = 0) {
        // Replaces the whole list, so a reference returned by an earlier call is no longer valid.
        app.fields = {field("f", 10, 4, 8, std::move(text), 0)};
        app.fields[0].flags.bits = flags;
        return app.fields[0];
    }
    // The keys posted back to the loop.
    std::vector<AppKeyCodeKind> advances() {
        std::vector<AppKeyCodeKind> out;
        // The table test calls this once per case and expects just that case's keys, so it relies
        // on posted() handing over the messages and not keeping them.
        for (auto& m : t.posted()) {
            auto* input = std::get_if<message::Input>(&m);
            EXPECT_NE(input, nullptr);
            if (input) {
                // The posted key is plain even when the user's key was not: Shift+End advances
                // with an unmodified Tab.
                EXPECT_EQ(input->key.modifiers.bits, 0);
                out.push_back(input->key.code.kind);
            }
        }
        return out;
    }
    testing::TestApp t;
    App& app = t.app;
};

// The column is a screen column, so the offset in the text is column minus 10: column 11 is the
// second character and 17 the last.
struct EditCase {
    const char* name;
    std::string text;
    std::uint16_t column;  // cursor column; the field starts at 10
    bool insert;
    AppKeyEvent key;
    std::uint8_t flags;
    std::string after;
    std::uint16_t cursor_after;
    std::vector<AppKeyCodeKind> posted;
};

TEST_F(Editing, KeysChangeTextAndCursorAsTheTableSays) {
    using K = AppKeyCodeKind;
    // Lengths count characters, not bytes, and the text stays eight long. Insert uses up a
    // trailing blank: "abcd    " with X at column 11 becomes "aXbcd   ", and a full field refuses
    // the key. Backspace at column 12 removes the b at offset 1 and adds a blank at the end.
    // Typing in column 17 leaves the cursor there and posts the advance. End on "  AB    " lands
    // in column 12, on the A, not behind the B in column 14.
    const std::vector<EditCase> cases = {
        {"overwrite", "abcdefgh", 11, false, ch(U'X'), 0, "aXcdefgh", 12, {}},
        {"overwrite a wide character", "abcdefgh", 10, false, ch(U'\u00e9'), 0, "\u00e9bcdefgh", 11, {}},
        {"overwrite upper-cases the whole field", "abc     ", 13, false, ch(U'd'), UPPER_CASE, "ABCD    ", 14, {}},
        {"upper case beyond ASCII", "\u00e4\u00df\u0444     ", 13, false, ch(U'x'), UPPER_CASE,
         "\u00c4\u00df\u0424X    ", 14, {}},
        {"last position posts Tab", "abcdefgh", 17, false, ch(U'Z'), 0, "abcdefgZ", 17, {K::Tab}},
        {"last position of auto-enter posts Enter", "abcdefgh", 17, false, ch(U'Z'), AUTO_ENTER, "abcdefgZ", 17,
         {K::Enter}},
        {"control character still types", "abcdefgh", 10, false, ch(U'Q', CONTROL), 0, "Qbcdefgh", 11, {}},
        {"protected keeps its text", "abcdefgh", 11, false, ch(U'X'), PROTECTED, "abcdefgh", 11, {}},
        {"insert shifts right", "abcd    ", 11, true, ch(U'X'), 0, "aXbcd   ", 12, {}},
        {"insert without trailing space does nothing", "abcdefgh", 11, true, ch(U'X'), 0, "abcdefgh", 11, {}},
        {"insert into protected does nothing", "abc     ", 11, true, ch(U'X'), PROTECTED, "abc     ", 11, {}},
        {"insert at the last position posts Tab", "abcdefg ", 17, true, ch(U'X'), 0, "abcdefgX", 17, {K::Tab}},
        {"insert mode leaves other keys to the table", "abcdefgh", 12, true, key(K::Backspace), 0, "acdefgh ", 11, {}},
        {"home", "abcdefgh", 15, false, key(K::Home), 0, "abcdefgh", 10, {}},
        {"end after leading blanks", "  AB    ", 10, false, key(K::End), 0, "  AB    ", 12, {}},
        {"end in a full field posts Tab", "abcdefgh", 12, false, key(K::End), 0, "abcdefgh", 12, {K::Tab}},
        {"end at the text's end stays", "ab      ", 12, false, key(K::End), 0, "ab      ", 12, {}},
        {"shift end blanks the rest and advances", "abcdefgh", 13, false, key(K::End, SHIFT), 0, "abc     ", 13,
         {K::Tab}},
        {"shift end in auto-enter posts Enter", "abcdefgh", 13, false, key(K::End, SHIFT), AUTO_ENTER, "abc     ",
         13, {K::Enter}},
        {"shift end in a protected field still advances", "abcdefgh", 13, false, key(K::End, SHIFT), PROTECTED,
         "abcdefgh", 13, {K::Tab}},
        {"delete", "abcdefgh", 12, false, key(K::Delete), 0, "abdefgh ", 12, {}},
        {"backspace", "abcdefgh", 12, false, key(K::Backspace), 0, "acdefgh ", 11, {}},
        {"backspace at the first position", "abcdefgh", 10, false, key(K::Backspace), 0, "abcdefgh", 10, {}},
        {"other keys", "abcdefgh", 12, false, key(K::F, 0), 0, "abcdefgh", 12, {}},
    };
    for (const auto& c : cases) {
        one_field(c.text, c.flags);
        // Cursor and insert mode are set anew for each case, because edit_field works on the
        // shared app and an earlier case would otherwise leak into the next.
        app.cursor = {c.column, 4};
        app.insert_mode = c.insert;
        edit_field(app, c.key);
        EXPECT_EQ(app.fields[0].text, c.after) << c.name;
        EXPECT_EQ(app.cursor, (Position{c.cursor_after, 4})) << c.name;
        EXPECT_EQ(advances(), c.posted) << c.name;
    }
}

TEST_F(Editing, TheCursorFollowsTheFieldAcrossRows) {
    // Columns 78 to 80 of row 4, then columns 1 to 5 of row 5.
    app.fields = {field("w", 78, 4, 8, "abcdefgh", 0, 80)};
    // Offset 2, the last cell in row 4. Typing there replaces the c and moves to offset 3, which
    // is column 1 of row 5.
    app.cursor = {80, 4};
    edit_field(app, ch(U'X'));
    EXPECT_EQ(app.fields[0].text, "abXdefgh");
    EXPECT_EQ(app.cursor, (Position{1, 5}));

    // From offset 3 this deletes the X at offset 2 and steps back over the row break.
    edit_field(app, key(AppKeyCodeKind::Backspace));
    EXPECT_EQ(app.fields[0].text, "abdefgh ");
    EXPECT_EQ(app.cursor, (Position{80, 4}));

    app.cursor = {3, 5};
    edit_field(app, key(AppKeyCodeKind::Home));
    EXPECT_EQ(app.cursor, (Position{78, 4}));
    EXPECT_TRUE(t.posted().empty());
}

TEST_F(Editing, OutsideAnyFieldNothingHappens) {
    one_field("abcdefgh");
    // The field covers columns 10 to 17, so 18 is the first column behind it.
    app.cursor = {18, 4};
    edit_field(app, ch(U'X'));
    edit_field(app, key(AppKeyCodeKind::End, SHIFT));
    EXPECT_EQ(app.fields[0].text, "abcdefgh");
    EXPECT_TRUE(t.posted().empty());
}

TEST_F(Editing, TheFirstFieldInListOrderWins) {
    // The fields cover columns 10 to 13 and 8 to 13, so both contain the cursor in column 11. The
    // list position decides, not the smaller start column.
    app.fields = {field("a", 10, 4, 4, "aaaa", 0), field("b", 8, 4, 6, "bbbbbb", 1)};
    app.cursor = {11, 4};
    edit_field(app, ch(U'X'));
    EXPECT_EQ(app.fields[0].text, "aXaa");
    EXPECT_EQ(app.fields[1].text, "bbbbbb");
}

}  // namespace
}  // namespace tuiostrel
