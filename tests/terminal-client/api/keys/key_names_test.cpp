/*
 * Checks the display names of key codes, one table row per name, and compares the exact text
 * including spaces and letter case. Most kinds have a fixed name, while numpad digits, function
 * keys and characters form theirs from the number or character in the code.
 */
#include "api/keys/key_names.h"

#include <gtest/gtest.h>

namespace tuiostrel {
namespace {

using AK = AppKeyCodeKind;

struct NameCase {
    AppKeyCode code;
    const char* name;
};

class KeyDisplayNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyDisplayNameTest, GivesTheNameOfTheTable) { EXPECT_EQ(key_display_name(GetParam().code), GetParam().name); }

NameCase plain(AK kind, const char* name) { return {AppKeyCode{kind, 0, 0}, name}; }
// The expected name is UTF-8, so U+20AC must come out as the three bytes e2 82 ac.
NameCase character(char32_t ch, const char* name) { return {AppKeyCode{AK::Char, ch, 0}, name}; }

// Some names differ from their enumerators: Backspace shows as "Delete", Delete as "Fwd Del" and
// NumpadPlus as "FieldExit". Of the characters, the plain space is spelled out as a word; the
// no-break space U+00A0 stays as its two bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDisplayNameTest,
    ::testing::Values(
        plain(AK::Esc, "Esc"), plain(AK::PageUp, "Page Up"), plain(AK::PageDown, "Page Down"), plain(AK::Left, "Left"),
        plain(AK::Right, "Right"), plain(AK::Up, "Up"), plain(AK::Down, "Down"), plain(AK::Tab, "Tab"),
        plain(AK::BackTab, "Back Tab"), plain(AK::Enter, "Enter"), plain(AK::Home, "Home"), plain(AK::End, "End"),
        plain(AK::Delete, "Fwd Del"), plain(AK::NumLock, "Num Lock"), plain(AK::CapsLock, "Caps Lock"),
        plain(AK::ScrollLock, "Scroll Lock"), plain(AK::Insert, "Insert"), plain(AK::PrintScreen, "Print Screen"),
        plain(AK::Pause, "Pause"), plain(AK::Backspace, "Delete"), plain(AK::Null, "Null"),
        plain(AK::NumpadPlus, "FieldExit"), plain(AK::NumpadMinus, "Numpad -"), plain(AK::NumpadDivide, "Numpad /"),
        plain(AK::NumpadMultiply, "Numpad *"), plain(AK::NumpadEnter, "Numpad Enter"),
        NameCase{AppKeyCode{AK::NumpadDigit, 0, 7}, "Numpad 7"}, NameCase{AppKeyCode{AK::F, 0, 1}, "F1"},
        NameCase{AppKeyCode{AK::F, 0, 12}, "F12"}, NameCase{AppKeyCode{AK::F, 0, 13}, "F13"},
        character(U' ', "Space"), character(U'a', "a"), character(U'A', "A"), character(U'7', "7"),
        character(U'\'', "'"), character(U'\u00e9', "\xc3\xa9"), character(U'\u20ac', "\xe2\x82\xac"),
        character(U'\U0001F600', "\xf0\x9f\x98\x80"), character(U'\u00a0', "\xc2\xa0")));

}  // namespace
}  // namespace tuiostrel
