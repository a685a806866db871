/*
 * Checks how terminal key events become the application's own key events. A table covers the key
 * codes, one event changed step by step covers modifiers and kind, and a sweep over many codes
 * shows that none of them ends up with a numpad name. The table uses presses without modifiers, so
 * a failure there points at the code alone.
 */
#include "api/keys/key_conversion.h"

#include <gtest/gtest.h>

#include "api/keys/key_names.h"

namespace tuiostrel {
namespace {

using TK = term::KeyCodeKind;
using AK = AppKeyCodeKind;

struct CodeCase {
    term::KeyCode from;
    AppKeyCode to;
};

class KeyConversionTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(KeyConversionTest, MapsTheKeyCode) {
    term::KeyEvent event{GetParam().from, {}, term::KeyEventKind::Press};
    EXPECT_EQ(to_app_key_event(event).code, GetParam().to);
}

// For kinds without a payload: character and number are zero on both sides. The two kinds need not
// share a name; Menu, for example, is expected as Null.
CodeCase same(TK from, AK to) { return {term::KeyCode{from, 0, 0}, AppKeyCode{to, 0, 0}}; }

INSTANTIATE_TEST_SUITE_P(
    Codes, KeyConversionTest,
    ::testing::Values(
        same(TK::Backspace, AK::Backspace), same(TK::Enter, AK::Enter), same(TK::Left, AK::Left),
        same(TK::Right, AK::Right), same(TK::Up, AK::Up), same(TK::Down, AK::Down), same(TK::Home, AK::Home),
        same(TK::End, AK::End), same(TK::PageUp, AK::PageUp), same(TK::PageDown, AK::PageDown),
        same(TK::Tab, AK::Tab), same(TK::BackTab, AK::BackTab), same(TK::Delete, AK::Delete),
        same(TK::Insert, AK::Insert), same(TK::Null, AK::Null), same(TK::Esc, AK::Esc),
        same(TK::CapsLock, AK::CapsLock), same(TK::ScrollLock, AK::ScrollLock), same(TK::NumLock, AK::NumLock),
        same(TK::PrintScreen, AK::PrintScreen), same(TK::Pause, AK::Pause),
        // Keys the application does not tell apart.
        same(TK::Menu, AK::Null), same(TK::KeypadBegin, AK::Null), same(TK::Media, AK::Null),
        same(TK::Modifier, AK::Null),
        // Payloads carry over unchanged.
        CodeCase{term::KeyCode{TK::Char, U'\u00e9', 0}, AppKeyCode{AK::Char, U'\u00e9', 0}},
        CodeCase{term::KeyCode{TK::F, 0, 1}, AppKeyCode{AK::F, 0, 1}},
        CodeCase{term::KeyCode{TK::F, 0, 13}, AppKeyCode{AK::F, 0, 13}}));

TEST(KeyConversion, CarriesTheSixModifierFlagsAndTheKind) {
    // All eight bits are set, but the application has six flags, so the two extra bits must be
    // dropped.
    term::KeyEvent event{term::KeyCode{TK::Char, U'x', 0}, {0xff}, term::KeyEventKind::Repeat};
    AppKeyEvent app = to_app_key_event(event);
    EXPECT_EQ(app.modifiers.bits, SHIFT | CONTROL | ALT | SUPER | HYPER | META);
    EXPECT_EQ(app.kind, AppKeyEventKind::Repeate);
    event.modifiers = {term::kShift | term::kControl};
    event.kind = term::KeyEventKind::Release;
    app = to_app_key_event(event);
    EXPECT_EQ(app.modifiers.bits, SHIFT | CONTROL);
    EXPECT_EQ(app.kind, AppKeyEventKind::Release);
    event.kind = term::KeyEventKind::Press;
    EXPECT_EQ(to_app_key_event(event).kind, AppKeyEventKind::Press);
}

TEST(KeyConversion, NoTerminalKeyGivesANumpadCode) {
    // Walks the kinds by numeric value from 0 up to and including F; a kind with a value above F
    // is not visited.
    for (int kind = 0; kind <= static_cast<int>(TK::F); ++kind) {
        // These are characters a numpad can type, and the number is a possible digit. Each kind
        // gets both, whether it uses them or not, so a payload alone must not lead to a numpad
        // code.
        for (char32_t ch : {U'0', U'5', U'+', U'-', U'*', U'/'}) {
            term::KeyEvent event{term::KeyCode{static_cast<TK>(kind), ch, 5}, {}, term::KeyEventKind::Press};
            std::string name = key_display_name(to_app_key_event(event).code);
            EXPECT_FALSE(name.starts_with("Numpad")) << name;
            // NumpadPlus is displayed as FieldExit, which the prefix check above would miss.
            EXPECT_NE(name, "FieldExit");
        }
    }
}

}  // namespace
}  // namespace tuiostrel
