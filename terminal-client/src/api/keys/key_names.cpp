/*
 * Gives the readable name of a key code through one switch, with characters encoded by append_utf8
 * and numbered keys built from their number. Modifiers are not looked at, so F1 with Shift is
 * still "F1" here. The texts serve posting as well as display, so rewording one can change what is
 * sent.
 */
#include "api/keys/key_names.h"

#include "api/keys/text_literals.h"

namespace tuiostrel {

std::string key_display_name(const AppKeyCode& code) {
    using A = AppKeyCodeKind;
    switch (code.kind) {
        case A::Char: {
            // A blank could not be seen as a name, so it is spelled out.
            if (code.ch == U' ') return "Space";
            std::string out;
            append_utf8(out, code.ch);
            return out;
        }
        case A::Esc: return "Esc";
        case A::PageUp: return "Page Up";
        case A::PageDown: return "Page Down";
        case A::Left: return "Left";
        case A::Right: return "Right";
        case A::Up: return "Up";
        case A::Down: return "Down";
        case A::Tab: return "Tab";
        case A::BackTab: return "Back Tab";
        case A::Enter: return "Enter";
        case A::Home: return "Home";
        case A::End: return "End";
        case A::Delete: return "Fwd Del";
        case A::NumLock: return "Num Lock";
        case A::CapsLock: return "Caps Lock";
        case A::ScrollLock: return "Scroll Lock";
        case A::Insert: return "Insert";
        case A::PrintScreen: return "Print Screen";
        case A::Pause: return "Pause";
        case A::Backspace: return "Delete";
        case A::Null: return "Null";
        // The 8-bit number is promoted to int, so 5 gives the digit "5" and not a control
        // character.
        case A::NumpadDigit: return "Numpad " + std::to_string(code.number);
        case A::NumpadPlus: return "FieldExit";
        case A::NumpadMinus: return "Numpad -";
        case A::NumpadDivide: return "Numpad /";
        case A::NumpadMultiply: return "Numpad *";
        case A::NumpadEnter: return "Numpad Enter";
        case A::F: return "F" + std::to_string(code.number);
    }
    return "Null";
}

}  // namespace tuiostrel
