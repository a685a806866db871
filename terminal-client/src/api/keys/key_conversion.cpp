/*
 * Translates a terminal key event into the application's own type in three independent parts:
 * code, kind and modifier flags. Codes and kinds are matched by name in switches, so the numeric
 * values of the two enums need not agree, while the flags are copied as bits. No state is kept,
 * and a key without a counterpart becomes Null.
 */
#include "api/keys/key_conversion.h"

namespace tuiostrel {

namespace {

AppKeyCode to_app_key_code(const term::KeyCode& code) {
    using T = term::KeyCodeKind;
    using A = AppKeyCodeKind;
    // Character and number are 0 here because equality of AppKeyCode compares them too; a leftover
    // value would make two equal keys differ.
    auto plain = [](A kind) { return AppKeyCode{kind, 0, 0}; };
    switch (code.kind) {
        case T::Char: return AppKeyCode{A::Char, code.ch, 0};
        case T::F: return AppKeyCode{A::F, 0, code.number};
        case T::Esc: return plain(A::Esc);
        case T::PageUp: return plain(A::PageUp);
        case T::PageDown: return plain(A::PageDown);
        case T::Left: return plain(A::Left);
        case T::Right: return plain(A::Right);
        case T::Up: return plain(A::Up);
        case T::Down: return plain(A::Down);
        case T::Tab: return plain(A::Tab);
        case T::BackTab: return plain(A::BackTab);
        case T::Enter: return plain(A::Enter);
        case T::Home: return plain(A::Home);
        case T::End: return plain(A::End);
        case T::Delete: return plain(A::Delete);
        case T::NumLock: return plain(A::NumLock);
        case T::CapsLock: return plain(A::CapsLock);
        case T::ScrollLock: return plain(A::ScrollLock);
        case T::Insert: return plain(A::Insert);
        case T::PrintScreen: return plain(A::PrintScreen);
        case T::Pause: return plain(A::Pause);
        case T::Backspace: return plain(A::Backspace);
        case T::Null:
        case T::KeypadBegin:
        case T::Menu:
        case T::Media:
        case T::Modifier:
            return plain(A::Null);
    }
    // Reached by a kind that no case names.
    return plain(A::Null);
}

AppKeyEventKind to_app_kind(term::KeyEventKind kind) {
    switch (kind) {
        case term::KeyEventKind::Press: return AppKeyEventKind::Press;
        case term::KeyEventKind::Release: return AppKeyEventKind::Release;
        case term::KeyEventKind::Repeat: return AppKeyEventKind::Repeate;
    }
    return AppKeyEventKind::Press;
}

}  // namespace

AppKeyEvent to_app_key_event(const term::KeyEvent& event) {
    // The six flags make the mask 0x3f, so 0x41 becomes 0x01. The bits are not remapped: the
    // terminal's flags have to sit at the same positions as AppKeyModifierBits.
    constexpr std::uint8_t kKnownFlags = SHIFT | CONTROL | ALT | SUPER | HYPER | META;
    return AppKeyEvent{to_app_key_code(event.code), to_app_kind(event.kind),
                       AppKeyModifiers{static_cast<std::uint8_t>(event.modifiers.bits & kKnownFlags)}};
}

}  // namespace tuiostrel
