/*
 * Turns the bytes of one terminal escape sequence into a key, mouse, focus or paste event.
 * parse_csi and parse_ss3 find where the sequence ends, cut out its parameter text and hand the
 * parts to the decoders above them, which map numbers and final bytes to events. Each step reports
 * how many bytes it used: a sequence that is understood but means nothing is still consumed,
 * without an event. An unfinished one consumes nothing, so the caller has to offer the same bytes
 * again with more behind them. No state is kept between calls.
 */
#include "term/csi_decoding.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tuiostrel::term::detail {

namespace {

// Longer sequences are garbage; they are dropped instead of waited for.
constexpr std::size_t kMaxSequence = 64;
// The marker that ends a bracketed paste; parse_csi searches for it once it has seen the opening
// `ESC [ 200 ~`.
constexpr std::string_view kPasteEnd = "\x1b[201~";

// One field between semicolons. `present` tells an empty field from a written 0, which both have
// the value 0; decode_csi needs this to treat an empty first field like the default 1.
struct Parameter {
    bool present = false;
    unsigned value = 0;
    std::vector<unsigned> sub;  // the values after ':'
};

// Gives 0 for an empty text, for a number too large for unsigned and for text with anything but
// digits in it, so a bad number never stops the parse. The decoders treat 0 as a harmless value:
// no modifiers, cell 0 or no key.
unsigned to_number(std::string_view digits) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return 0;
    return value;
}

// Splits at ';' and then each field at ':'. For example `97;5:3` gives two parameters, 97 and 5,
// the second with the sub-value 3. Empty text gives an empty list, while a lone `;` gives two
// parameters that are not present.
std::vector<Parameter> split_parameters(std::string_view text) {
    std::vector<Parameter> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(';', start);
        std::string_view field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        Parameter p;
        std::size_t colon = field.find(':');
        std::string_view head = field.substr(0, colon);
        p.present = !head.empty();
        p.value = to_number(head);
        // Each pass reads the digits from one colon to the next, or to the field's end. Empty
        // sub-values are kept as 0, so later ones keep their position.
        while (colon != std::string_view::npos) {
            std::size_t next = field.find(':', colon + 1);
            p.sub.push_back(to_number(field.substr(colon + 1, next == std::string_view::npos ? std::string_view::npos : next - colon - 1)));
            colon = next;
        }
        out.push_back(std::move(p));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

KeyModifiers with(KeyModifiers modifiers, std::uint8_t bits) {
    return KeyModifiers{static_cast<std::uint8_t>(modifiers.bits | bits)};
}

// The kitty protocol's event type after the modifiers: 1 press, 2 repeat, 3 release.
KeyEventKind event_kind_of(const Parameter& modifiers) {
    if (modifiers.sub.empty()) return KeyEventKind::Press;
    // Just the first sub-value is looked at: `5:3` is a release with control held. An unknown
    // type, or the 0 of an empty one, counts as a press.
    switch (modifiers.sub.front()) {
        case 2: return KeyEventKind::Repeat;
        case 3: return KeyEventKind::Release;
        default: return KeyEventKind::Press;
    }
}

// Terminals count columns and rows from 1, cells count from 0. A 0 is kept at 0, as subtracting 1
// would wrap round to a huge number, and large values stop at 65535 instead of being cut to 16
// bits.
std::uint16_t to_cell(unsigned one_based) {
    if (one_based == 0) return 0;
    return static_cast<std::uint16_t>(std::min<unsigned>(one_based - 1, 0xffff));
}

// A mouse report in the X10 button encoding (low two bits the button, 4 shift, 8 alt, 16
// control, 32 motion, 64 wheel, 128 extra buttons). `release` is set by the SGR encoding only;
// the others report a release as button 3, without saying which button it was.
std::optional<Event> mouse_event(unsigned cb, unsigned x, unsigned y, bool release) {
    // The modifier bits lie apart from the button and wheel bits, so they can be read before the
    // kind of report is known. For example 20 is 16 + 4, a left press with control and shift.
    KeyModifiers modifiers;
    if (cb & 4) modifiers.bits |= kShift;
    if (cb & 8) modifiers.bits |= kAlt;
    if (cb & 16) modifiers.bits |= kControl;
    MouseEventKind kind;
    unsigned button = cb & 3;
    if (cb & 128) return std::nullopt;  // buttons 8 to 11
    if (cb & 64) {
        static constexpr MouseEventKindTag wheel[] = {MouseEventKindTag::ScrollUp, MouseEventKindTag::ScrollDown,
                                                      MouseEventKindTag::ScrollLeft, MouseEventKindTag::ScrollRight};
        // With bit 64 set the low two bits choose the direction: 64 is up, 65 down, 66 left and 67
        // right. The release flag and the motion bit are not looked at here.
        kind.tag = wheel[button];
    } else {
        // Index 3 stands for no button, and Left only fills that slot. Moved events, and releases
        // in the encodings that don't name the button, therefore carry Left without meaning it.
        static constexpr MouseButton buttons[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right,
                                                  MouseButton::Left};
        kind.button = buttons[button];
        // Motion has to be tested before release: 35 is 32 + 3, a move with no button held, and
        // would otherwise be taken for a button going up. 32 alone is a drag with the left button.
        if (cb & 32) {
            kind.tag = button == 3 ? MouseEventKindTag::Moved : MouseEventKindTag::Drag;
        } else if (release || button == 3) {
            kind.tag = MouseEventKindTag::Up;
        } else {
            kind.tag = MouseEventKindTag::Down;
        }
    }
    return MouseEvent{kind, to_cell(x), to_cell(y), modifiers};
}

// Numbers of the sequences `CSI n ~`. Home and End have two numbers each because terminals differ
// in which one they send. A number in one of the gaps, such as 16 or 22, gives no key.
std::optional<KeyEvent> key_of_tilde_number(unsigned n, KeyModifiers modifiers, KeyEventKind kind) {
    switch (n) {
        case 1: case 7: return key(KeyCodeKind::Home, modifiers, kind);
        case 2: return key(KeyCodeKind::Insert, modifiers, kind);
        case 3: return key(KeyCodeKind::Delete, modifiers, kind);
        case 4: case 8: return key(KeyCodeKind::End, modifiers, kind);
        case 5: return key(KeyCodeKind::PageUp, modifiers, kind);
        case 6: return key(KeyCodeKind::PageDown, modifiers, kind);
        default: break;
    }
    // F1 to F20 in the VT220 numbering, with the gaps it has.
    static constexpr std::pair<unsigned, std::uint8_t> functions[] = {
        {11, 1},  {12, 2},  {13, 3},  {14, 4},  {15, 5},  {17, 6},  {18, 7},  {19, 8},  {20, 9},  {21, 10},
        {23, 11}, {24, 12}, {25, 13}, {26, 14}, {28, 15}, {29, 16}, {31, 17}, {32, 18}, {33, 19}, {34, 20}};
    for (auto [number, f] : functions) {
        if (number == n) return function_key(f, modifiers, kind);
    }
    return std::nullopt;
}

// A key given by its code point (the kitty protocol's CSI u and xterm's modifyOtherKeys form),
// with the functional keys of the kitty protocol's private-use range.
std::optional<KeyEvent> key_of_code_point(unsigned cp, KeyModifiers modifiers, KeyEventKind kind) {
    // The control codes that are keys are picked out here, before the range check at the end would
    // reject them. Keypad keys become the same events as their main-keyboard counterparts, so the
    // two can't be told apart afterwards.
    switch (cp) {
        case 9:
            // Shift stays in the modifiers of a BackTab, which matches what decode_csi builds for
            // the final byte Z.
            return key(modifiers.bits & kShift ? KeyCodeKind::BackTab : KeyCodeKind::Tab, modifiers, kind);
        case 13: return key(KeyCodeKind::Enter, modifiers, kind);
        case 27: return key(KeyCodeKind::Esc, modifiers, kind);
        case 8: case 127: return key(KeyCodeKind::Backspace, modifiers, kind);
        case 57358: return key(KeyCodeKind::CapsLock, modifiers, kind);
        case 57359: return key(KeyCodeKind::ScrollLock, modifiers, kind);
        case 57360: return key(KeyCodeKind::NumLock, modifiers, kind);
        case 57361: return key(KeyCodeKind::PrintScreen, modifiers, kind);
        case 57362: return key(KeyCodeKind::Pause, modifiers, kind);
        case 57363: return key(KeyCodeKind::Menu, modifiers, kind);
        case 57409: return char_key(U'.', modifiers, kind);
        case 57410: return char_key(U'/', modifiers, kind);
        case 57411: return char_key(U'*', modifiers, kind);
        case 57412: return char_key(U'-', modifiers, kind);
        case 57413: return char_key(U'+', modifiers, kind);
        case 57414: return key(KeyCodeKind::Enter, modifiers, kind);
        case 57415: return char_key(U'=', modifiers, kind);
        case 57416: return char_key(U',', modifiers, kind);
        case 57417: return key(KeyCodeKind::Left, modifiers, kind);
        case 57418: return key(KeyCodeKind::Right, modifiers, kind);
        case 57419: return key(KeyCodeKind::Up, modifiers, kind);
        case 57420: return key(KeyCodeKind::Down, modifiers, kind);
        case 57421: return key(KeyCodeKind::PageUp, modifiers, kind);
        case 57422: return key(KeyCodeKind::PageDown, modifiers, kind);
        case 57423: return key(KeyCodeKind::Home, modifiers, kind);
        case 57424: return key(KeyCodeKind::End, modifiers, kind);
        case 57425: return key(KeyCodeKind::Insert, modifiers, kind);
        case 57426: return key(KeyCodeKind::Delete, modifiers, kind);
        case 57427: return key(KeyCodeKind::KeypadBegin, modifiers, kind);
        default: break;
    }
    // 57376 is F13 and 57398 is F35, as 13 + 22 = 35, so the result fits in eight bits.
    if (cp >= 57376 && cp <= 57398) return function_key(static_cast<std::uint8_t>(13 + cp - 57376), modifiers, kind);
    // The keypad digits: 57399 is 0 and 57408 is 9.
    if (cp >= 57399 && cp <= 57408) return char_key(U'0' + (cp - 57399), modifiers, kind);
    // Media keys, and the modifier keys below, are reported by group; which key of the group it
    // was is not kept.
    if (cp >= 57428 && cp <= 57440) return key(KeyCodeKind::Media, modifiers, kind);
    if (cp >= 57441 && cp <= 57454) return key(KeyCodeKind::Modifier, modifiers, kind);
    // What is left must be a character. Control codes, surrogates and values beyond Unicode's last
    // code point are refused, and so is the 0 that to_number gives for a missing or unreadable
    // number.
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return std::nullopt;
    return char_key(static_cast<char32_t>(cp), modifiers, kind);
}

std::optional<Event> decode_csi(std::string_view parameter_text, char final_byte) {
    if (!parameter_text.empty() && (parameter_text[0] < '0' || parameter_text[0] > ';')) {
        return std::nullopt;  // private sequences (<, =, >, ?): replies we never asked for
    }
    auto p = split_parameters(parameter_text);
    // A missing or empty parameter means no modifiers, so short forms such as `CSI A` need no case
    // of their own.
    auto modifiers_at = [&p](std::size_t i) {
        return i < p.size() && p[i].present ? modifiers_from_parameter(p[i].value) : KeyModifiers{};
    };
    auto kind_at = [&p](std::size_t i) { return i < p.size() ? event_kind_of(p[i]) : KeyEventKind::Press; };
    // Keys ending in a letter come as CSI <letter> or CSI 1 ; <modifiers> <letter>; anything
    // else (a cursor position report ending in R, say) is not a key.
    bool letter_form = p.empty() || !p[0].present || p[0].value == 1;
    // `CSI 1;5A` gives Up with control, as 5 - 1 is the control bit, and `CSI 1;5:3A` is its
    // release. `CSI 12;40R` starts with 12, so it gives no F3.
    auto letter = [&](KeyCodeKind code) -> std::optional<Event> {
        if (!letter_form) return std::nullopt;
        return key(code, modifiers_at(1), kind_at(1));
    };
    auto function = [&](std::uint8_t n) -> std::optional<Event> {
        if (!letter_form) return std::nullopt;
        return function_key(n, modifiers_at(1), kind_at(1));
    };
    switch (final_byte) {
        case 'A': return letter(KeyCodeKind::Up);
        case 'B': return letter(KeyCodeKind::Down);
        case 'C': return letter(KeyCodeKind::Right);
        case 'D': return letter(KeyCodeKind::Left);
        case 'H': return letter(KeyCodeKind::Home);
        case 'F': return letter(KeyCodeKind::End);
        case 'E': return letter(KeyCodeKind::KeypadBegin);
        case 'P': return function(1);
        case 'Q': return function(2);
        case 'R': return function(3);
        case 'S': return function(4);
        case 'Z':
            if (!letter_form) return std::nullopt;
            return key(KeyCodeKind::BackTab, with(modifiers_at(1), kShift), kind_at(1));
        // Focus reports have no parameters; with one, the sequence is something else and is
        // dropped.
        case 'I':
            if (p.empty()) return FocusGained{};
            return std::nullopt;
        case 'O':
            if (p.empty()) return FocusLost{};
            return std::nullopt;
        // The form without parameters does not arrive here: parse_csi has already sent `ESC [ M`
        // to parse_x10_mouse. After taking off 32, button 3 means a release, so the release flag
        // stays false.
        case 'M':
            // urxvt mouse: CSI Cb ; Cx ; Cy M, with Cb offset by 32 as in X10.
            if (p.size() == 3 && p[0].value >= 32) return mouse_event(p[0].value - 32, p[1].value, p[2].value, false);
            return std::nullopt;
        // The first parameter is the key's code point, the second its modifiers and event type:
        // `97;5u` is the character a with control held.
        case 'u':
            if (p.empty()) return std::nullopt;
            if (auto k = key_of_code_point(p[0].value, modifiers_at(1), kind_at(1))) return *k;
            return std::nullopt;
        case '~':
        case '$':
        case '^':
        case '@': {
            if (p.empty()) return std::nullopt;
            // Here the key comes third: `27;5;13~` is Enter with control. It has to be tested
            // before the tilde numbers, where 27 is one of the gaps and would give no key.
            if (final_byte == '~' && p[0].value == 27 && p.size() >= 3) {  // xterm modifyOtherKeys
                if (auto k = key_of_code_point(p[2].value, modifiers_at(1), KeyEventKind::Press)) return *k;
                return std::nullopt;
            }
            // rxvt marks shift with '$', control with '^' and both with '@'.
            std::uint8_t extra = final_byte == '$' ? kShift
                                 : final_byte == '^' ? kControl
                                 : final_byte == '@' ? static_cast<std::uint8_t>(kShift | kControl)
                                                     : 0;
            // The modifier from the final byte is added to those of the second parameter, if there
            // is one. `5^` gives PageUp with control, `5@` PageUp with shift and control.
            if (auto k = key_of_tilde_number(p[0].value, with(modifiers_at(1), extra), kind_at(1))) return *k;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `ESC [ < button ; column ; row` and a final M or m. Coordinates are decimal text here, so
// the length varies and the final byte has to be searched for from index 3, after the three
// opening bytes.
ParseStep parse_sgr_mouse(std::string_view in) {
    std::size_t i = 3;
    while (i < in.size() && (is_digit(in[i]) || in[i] == ';')) ++i;
    // The input ended before the final byte. More is awaited up to the length limit; beyond it,
    // the bytes read so far are dropped so that an endless run of digits can't block the input.
    if (i >= in.size()) return i > kMaxSequence ? ParseStep::skip(i) : ParseStep::need_more();
    char final_byte = in[i];
    // The unexpected byte itself is not consumed, as it may begin the next sequence, for example
    // when it is an ESC.
    if (final_byte != 'M' && final_byte != 'm') return ParseStep::skip(i);
    auto p = split_parameters(in.substr(3, i - 3));
    if (p.size() != 3) return ParseStep::skip(i + 1);
    // A small m marks the release and the button number stays as it was: `0;10;5m` is the left
    // button going up at column 9, row 4, counted from 0.
    auto event = mouse_event(p[0].value, p[1].value, p[2].value, final_byte == 'm');
    return {true, i + 1, std::move(event)};
}

// Three raw bytes follow `ESC [ M`: button, column and row, each with 32 added. The length is
// therefore fixed at six. The bytes space, `!`, `!` are 32, 33, 33 and give a left press in the
// top left cell.
ParseStep parse_x10_mouse(std::string_view in) {
    if (in.size() < 6) return ParseStep::need_more();
    // Without the cast, bytes above 127 would be negative where char is signed, and far columns
    // would fail the check below.
    auto byte = [&in](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    if (byte(3) < 32 || byte(4) < 32 || byte(5) < 32) return ParseStep::skip(6);
    return {true, 6, mouse_event(byte(3) - 32u, byte(4) - 32u, byte(5) - 32u, false)};
}

}  // namespace

// For example 6 gives 5, which is 4 + 1: control and shift. Bits above meta are ignored. The test
// for values below 2 also keeps 0 from wrapping round in the subtraction.
KeyModifiers modifiers_from_parameter(unsigned m) {
    if (m < 2) return {};
    unsigned bits = m - 1;
    KeyModifiers out;
    if (bits & 1) out.bits |= kShift;
    if (bits & 2) out.bits |= kAlt;
    if (bits & 4) out.bits |= kControl;
    if (bits & 8) out.bits |= kSuper;
    if (bits & 16) out.bits |= kHyper;
    if (bits & 32) out.bits |= kMeta;
    return out;
}

// The three builders fill in the one KeyCode part their kind uses, the character or the function
// number, and leave the others 0, so equal keys are built with equal contents.
KeyEvent key(KeyCodeKind kind, KeyModifiers modifiers, KeyEventKind event_kind) {
    return KeyEvent{KeyCode{kind, 0, 0}, modifiers, event_kind};
}

KeyEvent char_key(char32_t ch, KeyModifiers modifiers, KeyEventKind event_kind) {
    return KeyEvent{KeyCode{KeyCodeKind::Char, ch, 0}, modifiers, event_kind};
}

KeyEvent function_key(std::uint8_t number, KeyModifiers modifiers, KeyEventKind event_kind) {
    return KeyEvent{KeyCode{KeyCodeKind::F, 0, number}, modifiers, event_kind};
}

// The forms that break the general CSI layout are taken out first, by their third byte. X10 mouse
// reports in particular have data after what would be their final byte, and that data would
// otherwise be read as typed input.
ParseStep parse_csi(std::string_view in) {
    if (in.size() < 3) return ParseStep::need_more();
    if (in[2] == '<') return parse_sgr_mouse(in);
    if (in[2] == 'M') return parse_x10_mouse(in);
    if (in[2] == '[') {  // the Linux console's F1 to F5: CSI [ A to CSI [ E
        if (in.size() < 4) return ParseStep::need_more();
        if (in[3] >= 'A' && in[3] <= 'E') return ParseStep::of(4, function_key(static_cast<std::uint8_t>(in[3] - 'A' + 1)));
        return ParseStep::skip(4);
    }
    // The general layout is parameter bytes 0x30 to 0x3f, then intermediate bytes 0x20 to 0x2f,
    // then one final byte 0x40 to 0x7e. `i` moves over them in that order, and parameters_end
    // keeps the place where the first part stopped.
    std::size_t i = 2;
    while (i < in.size() && in[i] >= 0x30 && in[i] <= 0x3f) ++i;
    std::size_t parameters_end = i;
    // rxvt ends a shifted key with '$', which is otherwise an intermediate byte.
    bool dollar_final = i < in.size() && in[i] == '$';
    if (!dollar_final) {
        while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x2f) ++i;
    }
    if (i >= in.size()) return i > kMaxSequence ? ParseStep::skip(i) : ParseStep::need_more();
    char final_byte = in[i];
    // Not a valid final byte, so the sequence is broken off. It is left for the next step: of `ESC
    // [ ESC [ A` the first two bytes are dropped and the Up key after them is still read.
    if (!dollar_final && (final_byte < 0x40 || final_byte > 0x7e)) return ParseStep::skip(i);
    std::string_view parameters = in.substr(2, parameters_end - 2);
    std::size_t consumed = i + 1;
    // Pasted text is taken as it is, so escape sequences inside it don't become keys. The length
    // limit is not applied while the end marker is awaited, because a paste may well be longer.
    // With `hi` pasted, the text starts at 6, the marker at 8, and 14 bytes are consumed.
    if (final_byte == '~' && parameters == "200") {
        std::size_t end = in.find(kPasteEnd, consumed);
        if (end == std::string_view::npos) return ParseStep::need_more();
        return ParseStep::of(end + kPasteEnd.size(), Paste{std::string(in.substr(consumed, end - consumed))});
    }
    if (parameters_end != i && !dollar_final) return ParseStep::skip(consumed);  // intermediates: not a key
    // decode_csi may find no event; the bytes are consumed all the same, so they don't turn up as
    // typed characters.
    return {true, consumed, decode_csi(parameters, final_byte)};
}

// Besides the plain `ESC O P` this accepts digits before the final byte, as some terminals put
// modifiers there.
ParseStep parse_ss3(std::string_view in) {
    if (in.size() < 3) return ParseStep::need_more();
    std::size_t i = 2;
    while (i < in.size() && (is_digit(in[i]) || in[i] == ';')) ++i;
    if (i >= in.size()) return i > kMaxSequence ? ParseStep::skip(i) : ParseStep::need_more();
    auto p = split_parameters(in.substr(2, i - 2));
    // The last parameter holds the modifiers, so `ESC O 5 P` and `ESC O 1 ; 5 P` both give F1 with
    // control.
    KeyModifiers modifiers = p.empty() ? KeyModifiers{} : modifiers_from_parameter(p.back().value);
    std::size_t consumed = i + 1;
    auto of_key = [&](KeyCodeKind code) { return ParseStep::of(consumed, key(code, modifiers)); };
    auto of_char = [&](char32_t ch) { return ParseStep::of(consumed, char_key(ch, modifiers)); };
    char final_byte = in[i];
    switch (final_byte) {
        case 'A': return of_key(KeyCodeKind::Up);
        case 'B': return of_key(KeyCodeKind::Down);
        case 'C': return of_key(KeyCodeKind::Right);
        case 'D': return of_key(KeyCodeKind::Left);
        case 'H': return of_key(KeyCodeKind::Home);
        case 'F': return of_key(KeyCodeKind::End);
        case 'E': case 'u': return of_key(KeyCodeKind::KeypadBegin);
        case 'P': return ParseStep::of(consumed, function_key(1, modifiers));
        case 'Q': return ParseStep::of(consumed, function_key(2, modifiers));
        case 'R': return ParseStep::of(consumed, function_key(3, modifiers));
        case 'S': return ParseStep::of(consumed, function_key(4, modifiers));
        // The keypad in application mode.
        case 'M': return of_key(KeyCodeKind::Enter);
        case 'I': return of_key(KeyCodeKind::Tab);
        case ' ': return of_char(U' ');
        case 'X': return of_char(U'=');
        case 'j': return of_char(U'*');
        case 'k': return of_char(U'+');
        case 'l': return of_char(U',');
        case 'm': return of_char(U'-');
        case 'n': return of_char(U'.');
        case 'o': return of_char(U'/');
        default:
            // The keypad digits in application mode: p is 0 and y is 9, so r gives 2.
            if (final_byte >= 'p' && final_byte <= 'y') return of_char(static_cast<char32_t>(U'0' + (final_byte - 'p')));
            return ParseStep::skip(consumed);
    }
}

}  // namespace tuiostrel::term::detail
