// The key post's form: the key's name, the changed fields and the cursor.
#include "api/protocol/key_form.h"

#include <gtest/gtest.h>

#include "protocol_test_support.h"

namespace tuiostrel {
namespace {

using test::field;
using test::make_app;

// Stands in for the key vocabulary's display names in these tests.
std::string display_name(const AppKeyCode& code) {
    // The names are in mixed case, so the tests can see posted_key_name() change them: "Enter"
    // must be posted as "ENTER".
    switch (code.kind) {
        case AppKeyCodeKind::Enter: return "Enter";
        case AppKeyCodeKind::F: return "F" + std::to_string(code.number);
        case AppKeyCodeKind::Esc: return "Esc";
        case AppKeyCodeKind::PageUp: return "Page Up";
        case AppKeyCodeKind::PageDown: return "Page Down";
        default: return "Other";
    }
}

// Modifiers come before the number, so a plain F3 is written with a 0 in between.
AppKeyEvent key(AppKeyCodeKind kind, std::uint8_t modifiers = 0, std::uint8_t number = 0) {
    return AppKeyEvent{.code = {.kind = kind, .number = number}, .modifiers = {modifiers}};
}

struct NameCase {
    const char* label;
    AppKeyEvent key;
    std::string name;
};

class PostedKeyName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PostedKeyName, FollowsTheServersNames) { EXPECT_EQ(posted_key_name(GetParam().key, display_name), GetParam().name); }

// Esc and the page keys get fixed names that the modifiers tried here do not change, and the page
// keys are named for the opposite direction: Page Up posts ROLLDOWN. Shift adds 12 to F1 through
// F12, so Shift+F3 is F15 and Shift+Control+F12 is F24. F13 keeps its number under Shift, and
// Control alone shifts nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, PostedKeyName,
    ::testing::Values(NameCase{"Esc", key(AppKeyCodeKind::Esc), "ATTN"},
                    NameCase{"ShiftEsc", key(AppKeyCodeKind::Esc, SHIFT), "ATTN"},
                    NameCase{"PageUp", key(AppKeyCodeKind::PageUp, CONTROL), "ROLLDOWN"},
                    NameCase{"PageDown", key(AppKeyCodeKind::PageDown, SHIFT), "ROLLUP"},
                    NameCase{"Enter", key(AppKeyCodeKind::Enter), "ENTER"},
                    NameCase{"ShiftEnter", key(AppKeyCodeKind::Enter, SHIFT), "ENTER"},
                    NameCase{"F3", key(AppKeyCodeKind::F, 0, 3), "F3"},
                    NameCase{"ShiftF1", key(AppKeyCodeKind::F, SHIFT, 1), "F13"},
                    NameCase{"ShiftF3", key(AppKeyCodeKind::F, SHIFT, 3), "F15"},
                    NameCase{"ShiftControlF12", key(AppKeyCodeKind::F, SHIFT | CONTROL, 12), "F24"},
                    NameCase{"ControlF5", key(AppKeyCodeKind::F, CONTROL, 5), "F5"},
                    NameCase{"ShiftF13", key(AppKeyCodeKind::F, SHIFT, 13), "F13"}),
    [](const auto& info) { return std::string(info.param.label); });

// A screen whose reply lists the fields as the server knows them.
class KeyFormTest : public ::testing::Test {
protected:
    // The list mixes ordinary entries with irregular ones: a missing "dta", a repeated id, a
    // number in place of text, an entry without an id and one that is not an object. Building a
    // form has to get past all of them without failing, even when no field refers to them.
    KeyFormTest() : app_(make_app()) {
        app_.reply = nlohmann::json::parse(R"({"input": [
            {"id": "NAME", "dta": "Smith"},
            {"id": "CITY", "dta": "Zürich"},
            {"id": "CODE"},
            {"id": "DUP", "dta": "first"},
            {"id": "DUP", "dta": "second"},
            {"id": "ODD", "dta": 5},
            {"dta": "no id"},
            "not an object"]})");
        // These values are expected unchanged in the form, as csrCol 80 and csrLin 1, with no
        // offset added.
        app_.cursor = {.x = 80, .y = 1};
    }
    App app_;
};

TEST_F(KeyFormTest, PostsExactlyTheFieldsWhoseTextChangedBeyondLetterCase) {
    app_.fields = {field("NAME", "SMITH"),   // only the case differs: not posted
                   field("CITY", "ZÜRICH"),  // the same, outside ASCII
                   field("CODE", "x1"),      // the server sent no "dta": empty, so changed
                   field("DUP", "second"),   // compared with the first element of that id
                   field("ODD", "5"),        // the server's "dta" is no text: not posted
                   field("GONE", "text")};   // not in the reply: not posted
    Form form = build_key_form(app_, key(AppKeyCodeKind::Enter), display_name);
    // The key and cursor entries are posted besides the fields. A field goes under "ses2.win."
    // followed by its id and keeps the letter case it was typed in; ignoring case affects only the
    // comparison.
    EXPECT_EQ(form, (Form{{"key", "ENTER"},
                          {"csrCol", "80"},
                          {"csrLin", "1"},
                          {"ses2.win.CODE", "x1"},
                          {"ses2.win.DUP", "second"}}));
}

TEST_F(KeyFormTest, TheLaterOfTwoFieldsWithOneIdGivesTheValue) {
    // Both texts differ from the server's "Smith", so both count as changed, but they share one
    // form key, which can hold only one value.
    app_.fields = {field("NAME", "Jones"), field("NAME", "Brown")};
    Form form = build_key_form(app_, key(AppKeyCodeKind::F, 0, 4), display_name);
    EXPECT_EQ(form.at("ses2.win.NAME"), "Brown");
}

// "Jones" differs from "Smith" and would go out with Enter. With these keys the form must hold
// nothing but the key name and the two cursor entries.
TEST_F(KeyFormTest, AttentionAndRollKeysNeverCarryFields) {
    app_.fields = {field("NAME", "Jones")};
    for (auto kind : {AppKeyCodeKind::Esc, AppKeyCodeKind::PageUp, AppKeyCodeKind::PageDown}) {
        Form form = build_key_form(app_, key(kind), display_name);
        EXPECT_EQ(form.size(), 3u) << form.begin()->first;
        EXPECT_FALSE(form.contains("ses2.win.NAME"));
    }
}

TEST_F(KeyFormTest, AReplyWithoutAnInputListPostsNoFields) {
    // With no list there is no entry to compare with, so the field is treated like one the server
    // does not know and stays out.
    app_.reply = nlohmann::json::parse(R"({"cmd": "CALL X"})");
    app_.fields = {field("NAME", "Jones")};
    Form form = build_key_form(app_, key(AppKeyCodeKind::Enter), display_name);
    EXPECT_EQ(form, (Form{{"key", "ENTER"}, {"csrCol", "80"}, {"csrLin", "1"}}));
}

}  // namespace
}  // namespace tuiostrel
