/*
 * Feeds byte strings to an InputParser and compares the key, mouse, paste and focus events it
 * returns. The reads of one table case go to the same parser in turn, so splitting a sequence or a
 * UTF-8 character over two reads tests the state kept between calls. The events of all reads are
 * joined before the comparison, so a table does not tell which read produced which event. The two
 * tests at the end look at input that stays unfinished.
 */
#include "term/input_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tuiostrel::term {
namespace {

// KeyCode takes the kind, the character and the function key's number, in that order. This helper
// and the next two leave the fields that do not apply at 0.
KeyEvent key(KeyCodeKind kind, std::uint8_t modifiers = 0, KeyEventKind event_kind = KeyEventKind::Press) {
    return KeyEvent{KeyCode{kind, 0, 0}, KeyModifiers{modifiers}, event_kind};
}
KeyEvent ch(char32_t c, std::uint8_t modifiers = 0, KeyEventKind event_kind = KeyEventKind::Press) {
    return KeyEvent{KeyCode{KeyCodeKind::Char, c, 0}, KeyModifiers{modifiers}, event_kind};
}
KeyEvent f(std::uint8_t n, std::uint8_t modifiers = 0) {
    return KeyEvent{KeyCode{KeyCodeKind::F, 0, n}, KeyModifiers{modifiers}, KeyEventKind::Press};
}
// Column and row count from zero, while the terminal's reports count from one. The button stays
// Left for events that have none, such as Moved and the scrolls, and for releases that do not name
// one.
MouseEvent mouse(MouseEventKindTag tag, std::uint16_t column, std::uint16_t row, std::uint8_t modifiers = 0,
                 MouseButton button = MouseButton::Left) {
    return MouseEvent{MouseEventKind{tag, button}, column, row, KeyModifiers{modifiers}};
}

struct Case {
    const char* name;
    std::vector<std::string> reads;  // each one is fed as one read
    std::vector<Event> expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Case. Without it, a failure would print the raw bytes of the object.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class InputParserTest : public ::testing::TestWithParam<Case> {};

TEST_P(InputParserTest, DecodesTheBytesOfEachReadIntoEvents) {
    InputParser parser;
    std::vector<Event> events;
    for (const auto& read : GetParam().reads) {
        auto more = parser.feed(read);
        events.insert(events.end(), more.begin(), more.end());
    }
    EXPECT_EQ(events, GetParam().expected);
    // A case that ends in the middle of a sequence may still yield the expected events; this
    // catches the bytes left behind.
    EXPECT_FALSE(parser.has_pending());
}

using enum KeyCodeKind;
using T = MouseEventKindTag;

// A broken character loses only its bad bytes: in "\xc3(" the lead byte goes and "(" is still a
// key. ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the
// largest code point. The literals are cut in pieces because a hex escape takes in every hex digit
// after it: "\xff" followed directly by "b" would be read as one number.
INSTANTIATE_TEST_SUITE_P(
    Characters, InputParserTest,
    ::testing::Values(
        Case{"ascii", {"a1 ~"}, {ch('a'), ch('1'), ch(' '), ch('~')}},
        Case{"upper_case_letters_carry_shift", {"A"}, {ch('A', kShift)}},
        Case{"two_three_and_four_byte_utf8", {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"}, {ch(U'\u00e9'), ch(U'\u20ac'), ch(U'\U0001F600')}},
        Case{"utf8_split_across_reads", {"\xe2\x82", "\xac"}, {ch(U'\u20ac')}},
        Case{"invalid_utf8_is_dropped", {"\xff" "b\xc3(" }, {ch('b'), ch('(')}},
        Case{"overlong_surrogate_and_too_large_utf8_are_dropped",
             {"\xc0\xaf" "a\xe0\x80\xaf" "b\xed\xa0\x80" "c\xf4\x90\x80\x80" "d\xf5\x80" "e"},
             {ch('a'), ch('b'), ch('c'), ch('d'), ch('e')}},
        Case{"largest_code_point", {"\xf4\x8f\xbf\xbf"}, {ch(U'\U0010FFFF')}}),
    [](const auto& info) { return std::string(info.param.name); });

// A control byte plus 0x60 gives its letter: 0x11 becomes 'q'. Tab, Enter and Backspace have bytes
// in the same range but keep their own kinds. An ESC that ends a read is the Esc key at once, so
// "\x1b" and "x" in two reads are two keys, while together they are Alt and x. ESC followed by
// half a UTF-8 character does wait, and keeps its Alt. The zero byte needs std::string(1, '\0'),
// since a plain literal would convert to an empty string.
INSTANTIATE_TEST_SUITE_P(
    ControlKeys, InputParserTest,
    ::testing::Values(
        Case{"ctrl_letters", {"\x01\x11\x1a"}, {ch('a', kControl), ch('q', kControl), ch('z', kControl)}},
        Case{"ctrl_space", {std::string(1, '\0')}, {ch(' ', kControl)}},
        Case{"tab_enter_and_both_backspaces", {"\t\r\n\x7f\x08"}, {key(Tab), key(Enter), key(Enter), key(Backspace), key(Backspace)}},
        Case{"lone_esc_at_the_end_of_a_read", {"\x1b"}, {key(Esc)}},
        Case{"two_escs", {"\x1b\x1b"}, {key(Esc), key(Esc)}},
        Case{"esc_then_a_key_in_the_next_read", {"\x1b", "x"}, {key(Esc), ch('x')}},
        Case{"alt_as_esc_prefix", {"\x1bx\x1bX\x1b\x01\x1b\x7f"}, {ch('x', kAlt), ch('X', kShift | kAlt), ch('a', kControl | kAlt), key(Backspace, kAlt)}},
        Case{"alt_with_utf8_split", {"\x1b\xc3", "\xa9"}, {ch(U'\u00e9', kAlt)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The modifier parameter is one more than a sum of bits: Shift 1, Alt 2, Control 4, Super 8. So
// 1;8 carries 7, which is Shift, Alt and Control, and 1;9 carries 8, Super alone. Back tab has
// Shift even without a parameter. The rxvt forms put the modifier in the last byte instead: $ is
// Shift, ^ is Control and @ is both.
INSTANTIATE_TEST_SUITE_P(
    CursorAndEditingKeys, InputParserTest,
    ::testing::Values(
        Case{"arrows_normal_mode", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {key(Up), key(Down), key(Right), key(Left)}},
        Case{"arrows_application_mode", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {key(Up), key(Down), key(Right), key(Left)}},
        Case{"arrows_with_modifiers", {"\x1b[1;2A\x1b[1;3D\x1b[1;5C\x1b[1;8B\x1b[1;9A"},
             {key(Up, kShift), key(Left, kAlt), key(Right, kControl), key(Down, kShift | kAlt | kControl), key(Up, kSuper)}},
        Case{"home_and_end_every_form", {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
             {key(Home), key(End), key(Home), key(End), key(Home), key(End), key(Home), key(End)}},
        Case{"insert_delete_page_keys", {"\x1b[2~\x1b[3~\x1b[3;5~\x1b[5~\x1b[6;2~"},
             {key(Insert), key(Delete), key(Delete, kControl), key(PageUp), key(PageDown, kShift)}},
        Case{"back_tab", {"\x1b[Z\x1b[1;5Z"}, {key(BackTab, kShift), key(BackTab, kShift | kControl)}},
        Case{"rxvt_shift_and_control_finals", {"\x1b[2$\x1b[3^\x1b[5@"},
             {key(Insert, kShift), key(Delete, kControl), key(PageUp, kShift | kControl)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tilde numbers have gaps, so no single offset maps them: 15 is F5 but 17 is F6, 21 is F10 but
// 23 is F11, and 26 is F14 but 28 is F15. In the Linux console's form the second "[" must not end
// the sequence, although it lies in the range of final bytes.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, InputParserTest,
    ::testing::Values(
        Case{"f1_to_f4_ss3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {f(1), f(2), f(3), f(4)}},
        Case{"f1_to_f12_vt220", {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~"}, {f(1), f(5), f(6), f(10), f(11), f(12)}},
        Case{"f13_to_f20_vt220", {"\x1b[25~\x1b[26~\x1b[28~\x1b[34~"}, {f(13), f(14), f(15), f(20)}},
        Case{"shift_f1_is_f1_with_shift_never_f13", {"\x1b[1;2P\x1bO2P"}, {f(1, kShift), f(1, kShift)}},
        Case{"modified_tilde_keys", {"\x1b[15;5~\x1b[24;2~\x1b[17;3~"}, {f(5, kControl), f(12, kShift), f(6, kAlt)}},
        Case{"linux_console", {"\x1b[[A\x1b[[E"}, {f(1), f(5)}},
        Case{"rxvt_control_f1", {"\x1b[11^"}, {f(1, kControl)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The application keypad's final byte is the key's character plus 0x40: 'p' (0x70) is '0' (0x30),
// and 'M' (0x4d) is 0x0d, Enter. In 27;5;13~ the modifier comes before the code, but in 97;5u it
// comes after. A number behind the colon gives the event kind, 2 for repeat and 3 for release;
// without it the event is a press. The special keys' codes lie in Unicode's private use area, so
// they do not collide with typed characters.
INSTANTIATE_TEST_SUITE_P(
    KeypadAndOtherProtocols, InputParserTest,
    ::testing::Values(
        Case{"application_keypad", {"\x1bOM\x1bOp\x1bOy\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn"},
             {key(Enter), ch('0'), ch('9'), ch('+'), ch('-'), ch('*'), ch('/'), ch('.')}},
        Case{"keypad_centre_key", {"\x1b[E\x1bOE"}, {key(KeypadBegin), key(KeypadBegin)}},
        Case{"modify_other_keys", {"\x1b[27;5;13~\x1b[27;2;65~"}, {key(Enter, kControl), ch('A', kShift)}},
        Case{"code_point_keys_with_event_kinds", {"\x1b[97;5u\x1b[97;1:2u\x1b[97;1:3u"},
             {ch('a', kControl), ch('a', 0, KeyEventKind::Repeat), ch('a', 0, KeyEventKind::Release)}},
        Case{"code_point_special_keys", {"\x1b[57441u\x1b[57428u\x1b[57363u\x1b[57360u"},
             {key(Modifier), key(Media), key(Menu), key(NumLock)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside a paste only ESC [201~ counts; the arrow sequence and the line ends stay text. The end
// marker can itself be split, so "\x1b[20" has to be held back and not added to the text. An empty
// paste is still an event.
INSTANTIATE_TEST_SUITE_P(
    PasteAndFocus, InputParserTest,
    ::testing::Values(
        Case{"focus", {"\x1b[I\x1b[O"}, {FocusGained{}, FocusLost{}}},
        Case{"paste_keeps_escape_bytes_as_text", {"\x1b[200~hi\x1b[A\r\nthere\x1b[201~"}, {Paste{"hi\x1b[A\r\nthere"}}},
        Case{"paste_split_across_reads", {"\x1b[200~hel", "lo", "\x1b[20", "1~x"}, {Paste{"hello"}, ch('x')}},
        Case{"empty_paste", {"\x1b[200~\x1b[201~"}, {Paste{""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The button code is a sum: 0 to 2 name the button, 3 means none, 4 is Shift, 8 Alt, 16 Control,
// 32 motion, and 64 and up the wheel. So 20 is a left press with Shift and Control, and 35 is a
// move with no button. SGR marks a release by a small "m"; urxvt and X10 use button 3. Both also
// add 32 to the code, so urxvt's 96 is wheel up and its 64 a drag. X10 adds 32 to the coordinates
// too: '!' is 33, column 1, reported as 0.
INSTANTIATE_TEST_SUITE_P(
    Mouse, InputParserTest,
    ::testing::Values(
        Case{"sgr_press_and_release", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, {mouse(T::Down, 9, 4), mouse(T::Up, 9, 4)}},
        Case{"sgr_buttons", {"\x1b[<1;1;1M\x1b[<2;3;4M"},
             {mouse(T::Down, 0, 0, 0, MouseButton::Middle), mouse(T::Down, 2, 3, 0, MouseButton::Right)}},
        Case{"sgr_drag_and_move", {"\x1b[<32;4;4M\x1b[<34;5;4M\x1b[<35;6;4M"},
             {mouse(T::Drag, 3, 3), mouse(T::Drag, 4, 3, 0, MouseButton::Right), mouse(T::Moved, 5, 3)}},
        Case{"sgr_wheel", {"\x1b[<64;1;1M\x1b[<65;1;1M\x1b[<66;1;1M\x1b[<67;1;1M"},
             {mouse(T::ScrollUp, 0, 0), mouse(T::ScrollDown, 0, 0), mouse(T::ScrollLeft, 0, 0), mouse(T::ScrollRight, 0, 0)}},
        Case{"sgr_modifiers", {"\x1b[<20;2;2M\x1b[<8;2;2M"}, {mouse(T::Down, 1, 1, kShift | kControl), mouse(T::Down, 1, 1, kAlt)}},
        Case{"sgr_large_coordinates", {"\x1b[<0;300;120M"}, {mouse(T::Down, 299, 119)}},
        Case{"sgr_split_across_reads", {"\x1b[<0;1", "0;5M"}, {mouse(T::Down, 9, 4)}},
        Case{"urxvt", {"\x1b[32;10;5M\x1b[35;10;5M\x1b[34;1;1M\x1b[96;3;3M\x1b[64;2;2M"},
             {mouse(T::Down, 9, 4), mouse(T::Up, 9, 4), mouse(T::Down, 0, 0, 0, MouseButton::Right),
              mouse(T::ScrollUp, 2, 2), mouse(T::Drag, 1, 1)}},
        Case{"x10", {"\x1b[M !!\x1b[M#\x22\x23"}, {mouse(T::Down, 0, 0), mouse(T::Up, 1, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a lone ESC, "\x1b[" at the end of a read waits for more. An R sequence is F3 only when
// its first parameter is 1: 24;80R is dropped as a report, while 1;5R is F3 with Control.
INSTANTIATE_TEST_SUITE_P(
    SequencesAcrossReads, InputParserTest,
    ::testing::Values(
        Case{"csi_split_after_the_bracket", {"\x1b[", "A"}, {key(Up)}},
        Case{"csi_split_in_the_parameters", {"\x1b[1;", "5C"}, {key(Right, kControl)}},
        Case{"ss3_split", {"\x1bO", "P"}, {f(1)}},
        Case{"text_around_sequences", {"ab\x1b[Acd"}, {ch('a'), ch('b'), key(Up), ch('c'), ch('d')}},
        Case{"unknown_and_private_sequences_are_dropped", {"\x1b[?1;2c\x1b[5n\x1b[>1;2;3c", "z"}, {ch('z')}},
        Case{"a_cursor_position_report_is_not_f3", {"\x1b[24;80R\x1b[1;5R"}, {f(3, kControl)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputParserPending, KeepsAnUnfinishedSequenceUntilTheNextRead) {
    InputParser parser;
    EXPECT_TRUE(parser.feed("x\x1b[1;").size() == 1);
    EXPECT_TRUE(parser.has_pending());
    // Neither sequence may give an event: the first was never finished, and the paste still lacks
    // its end marker.
    EXPECT_TRUE(parser.feed("\x1b[200~abc").empty());
    EXPECT_TRUE(parser.has_pending());
}

TEST(InputParserPending, DropsAnEndlessSequenceInsteadOfWaitingForever) {
    InputParser parser;
    // A sequence without a final byte has to be given up at some length. Since "q" is a valid
    // final byte, a parser still waiting would swallow it as the end of the sequence.
    EXPECT_TRUE(parser.feed("\x1b[" + std::string(100, '1')).empty());
    EXPECT_EQ(parser.feed("q"), std::vector<Event>{ch('q')});
    EXPECT_FALSE(parser.has_pending());
}

}  // namespace
}  // namespace tuiostrel::term
