// The structural texts of keys, mouse records and messages that the trace log writes.
#include <gtest/gtest.h>

#include "api/keys/key_text.h"
#include "api/keys/message_text.h"

namespace tuiostrel {
namespace {

using AK = AppKeyCodeKind;

AppKeyEvent press(AppKeyCode code, std::uint8_t modifiers = 0) {
    return AppKeyEvent{code, AppKeyEventKind::Press, AppKeyModifiers{modifiers}};
}

// A message and the exact text expected for it, down to spaces and braces.
struct TextCase {
    AppMessage message;
    const char* text;
};

class MessageTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(MessageTextTest, RendersTheMessage) { EXPECT_EQ(to_string(GetParam().message), GetParam().text); }

// The position stays at column 12, row 3; the cases vary only the kind, button and modifiers.
term::MouseEvent mouse(term::MouseEventKindTag tag, term::MouseButton button, std::uint8_t modifiers) {
    return term::MouseEvent{term::MouseEventKind{tag, button}, 12, 3, term::KeyModifiers{modifiers}};
}

// Messages without data print as a bare name, positional values go in parentheses and nested
// records list named fields in braces. The button is shown for Down and Drag but not for
// ScrollLeft, although that record carries Left too. Inside a string, double quotes, backslashes
// and line breaks are escaped and an apostrophe is not. The two values of Pco print as one pair,
// hence its doubled parentheses.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageTextTest,
    ::testing::Values(
        TextCase{message::Input{press(AppKeyCode{AK::Char, U'a', 0})},
                 "Input(AppKeyEvent { code: Char('a'), kind: Press, modifiers: AppKeyModifiers(0x0) })"},
        TextCase{message::MoveCursor{-1, 0, press(AppKeyCode{AK::Left, 0, 0}, SHIFT)},
                 "MoveCursor(-1, 0, AppKeyEvent { code: Left, kind: Press, modifiers: AppKeyModifiers(SHIFT) })"},
        TextCase{message::MouseEvent{mouse(term::MouseEventKindTag::Down, term::MouseButton::Left, 0)},
                 "MouseEvent(MouseEvent { kind: Down(Left), column: 12, row: 3, modifiers: KeyModifiers(0x0) })"},
        TextCase{message::MouseEvent{mouse(term::MouseEventKindTag::Drag, term::MouseButton::Middle, term::kAlt)},
                 "MouseEvent(MouseEvent { kind: Drag(Middle), column: 12, row: 3, modifiers: KeyModifiers(ALT) })"},
        TextCase{message::MouseEvent{mouse(term::MouseEventKindTag::ScrollLeft, term::MouseButton::Left, 0)},
                 "MouseEvent(MouseEvent { kind: ScrollLeft, column: 12, row: 3, modifiers: KeyModifiers(0x0) })"},
        TextCase{message::PastEvent{"say \"hi\"\n\\ it's"}, "PastEvent(\"say \\\"hi\\\"\\n\\\\ it's\")"},
        TextCase{message::Fetch{press(AppKeyCode{AK::F, 0, 5}, CONTROL | ALT)},
                 "Fetch(AppKeyEvent { code: F(5), kind: Press, modifiers: AppKeyModifiers(CONTROL | ALT) })"},
        TextCase{message::Pco{"notepad.exe", true}, "Pco((\"notepad.exe\", true))"},
        TextCase{message::Pco{"", false}, "Pco((\"\", false))"}, TextCase{message::Ping{}, "Ping"},
        TextCase{message::Render{}, "Render"}, TextCase{message::Resize{}, "Resize"}, TextCase{message::Quit{}, "Quit"}));

// The order of the names does not depend on how the flags were combined: CONTROL | SHIFT still
// prints SHIFT first. An empty set prints as 0x0, and 0x3f sets the six low bits, which are all
// six flags.
TEST(KeyText, RendersEveryModifierFlagInTableOrder) {
    EXPECT_EQ(to_string(AppKeyModifiers{0}), "AppKeyModifiers(0x0)");
    EXPECT_EQ(to_string(AppKeyModifiers{CONTROL | SHIFT}), "AppKeyModifiers(SHIFT | CONTROL)");
    EXPECT_EQ(to_string(AppKeyModifiers{0x3f}), "AppKeyModifiers(SHIFT | CONTROL | ALT | SUPER | HYPER | META)");
}

// Only kinds that use the number show it, in parentheses; for the others the unused zero is left
// out. Event kinds print exactly as their enumerators are spelled.
TEST(KeyText, RendersCodesWithAndWithoutPayload) {
    EXPECT_EQ(to_string(AppKeyCode{AK::PageUp, 0, 0}), "PageUp");
    EXPECT_EQ(to_string(AppKeyCode{AK::Backspace, 0, 0}), "Backspace");
    EXPECT_EQ(to_string(AppKeyCode{AK::NumpadPlus, 0, 0}), "NumpadPlus");
    EXPECT_EQ(to_string(AppKeyCode{AK::NumpadDigit, 0, 3}), "NumpadDigit(3)");
    EXPECT_EQ(to_string(AppKeyCode{AK::F, 0, 24}), "F(24)");
    EXPECT_EQ(to_string(AppKeyEventKind::Repeate), "Repeate");
    EXPECT_EQ(to_string(AppKeyEventKind::Release), "Release");
}

// Quoting is the reverse of that for strings: here the apostrophe is escaped and the double quote
// is not. Tab and NUL have short escapes, while a control character without one, such as U+001B,
// is written as its hexadecimal code in braces. A printable character outside ASCII stays as
// UTF-8.
TEST(KeyText, EscapesCharactersLikeACharLiteral) {
    auto text = [](char32_t ch) { return to_string(AppKeyCode{AK::Char, ch, 0}); };
    EXPECT_EQ(text(U'\''), "Char('\\'')");
    EXPECT_EQ(text(U'\\'), "Char('\\\\')");
    EXPECT_EQ(text(U'"'), "Char('\"')");
    EXPECT_EQ(text(U'\t'), "Char('\\t')");
    EXPECT_EQ(text(U'\0'), "Char('\\0')");
    EXPECT_EQ(text(U'\x1b'), "Char('\\u{1b}')");
    EXPECT_EQ(text(U'\u00e9'), "Char('\xc3\xa9')");
}

}  // namespace
}  // namespace tuiostrel
