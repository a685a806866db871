/*
 * Renders key and mouse events as structural text, built from the inside out: codes, kinds and
 * flags each become a text, and the event functions set these into a record. Names follow the
 * enumerators, not the display names, so the Backspace key reads "Backspace" here but "Delete" in
 * key_display_name. One flag formatter serves both the application's and the terminal's modifiers,
 * which relies on both using the same bits.
 */
#include "api/keys/key_text.h"

#include <fmt/format.h>

#include "api/keys/text_literals.h"

namespace tuiostrel {

namespace {

// Walks the table, not the bits, so names come in table order and unknown bits leave no trace:
// 0x03 gives "SHIFT | CONTROL" inside the parentheses, 0x40 gives "0x0".
std::string flags_text(std::string_view name, std::uint8_t bits) {
    static constexpr std::pair<std::uint8_t, std::string_view> flags[] = {
        {SHIFT, "SHIFT"}, {CONTROL, "CONTROL"}, {ALT, "ALT"}, {SUPER, "SUPER"}, {HYPER, "HYPER"}, {META, "META"}};
    std::string names;
    for (auto [bit, flag] : flags) {
        if ((bits & bit) == 0) continue;
        // The separator goes in front of every name but the first.
        if (!names.empty()) names += " | ";
        names += flag;
    }
    if (names.empty()) names = "0x0";
    return fmt::format("{}({})", name, names);
}

std::string_view button_name(term::MouseButton button) {
    switch (button) {
        case term::MouseButton::Left: return "Left";
        case term::MouseButton::Right: return "Right";
        case term::MouseButton::Middle: return "Middle";
    }
    return "Left";
}

// The button is read for Down, Up and Drag only; for moves and scrolls its value has no effect on
// the text.
std::string mouse_kind_text(const term::MouseEventKind& kind) {
    using T = term::MouseEventKindTag;
    switch (kind.tag) {
        case T::Down: return fmt::format("Down({})", button_name(kind.button));
        case T::Up: return fmt::format("Up({})", button_name(kind.button));
        case T::Drag: return fmt::format("Drag({})", button_name(kind.button));
        case T::Moved: return "Moved";
        case T::ScrollDown: return "ScrollDown";
        case T::ScrollUp: return "ScrollUp";
        case T::ScrollLeft: return "ScrollLeft";
        case T::ScrollRight: return "ScrollRight";
    }
    return "Moved";
}

}  // namespace

std::string to_string(const AppKeyCode& code) {
    using A = AppKeyCodeKind;
    switch (code.kind) {
        // The character is quoted and escaped, so a line feed reads Char('\n') and cannot break
        // the log line.
        case A::Char: return "Char(" + char_literal(code.ch) + ")";
        // fmt prints an unsigned 8-bit value as a number, so 3 gives NumpadDigit(3).
        case A::NumpadDigit: return fmt::format("NumpadDigit({})", code.number);
        case A::F: return fmt::format("F({})", code.number);
        case A::Esc: return "Esc";
        case A::PageUp: return "PageUp";
        case A::PageDown: return "PageDown";
        case A::Left: return "Left";
        case A::Right: return "Right";
        case A::Up: return "Up";
        case A::Down: return "Down";
        case A::Tab: return "Tab";
        case A::BackTab: return "BackTab";
        case A::Enter: return "Enter";
        case A::Home: return "Home";
        case A::End: return "End";
        case A::Delete: return "Delete";
        case A::NumLock: return "NumLock";
        case A::CapsLock: return "CapsLock";
        case A::ScrollLock: return "ScrollLock";
        case A::Insert: return "Insert";
        case A::PrintScreen: return "PrintScreen";
        case A::Pause: return "Pause";
        case A::Backspace: return "Backspace";
        case A::Null: return "Null";
        case A::NumpadPlus: return "NumpadPlus";
        case A::NumpadMinus: return "NumpadMinus";
        case A::NumpadDivide: return "NumpadDivide";
        case A::NumpadMultiply: return "NumpadMultiply";
        case A::NumpadEnter: return "NumpadEnter";
    }
    return "Null";
}

std::string to_string(AppKeyEventKind kind) {
    switch (kind) {
        case AppKeyEventKind::Press: return "Press";
        case AppKeyEventKind::Release: return "Release";
        case AppKeyEventKind::Repeate: return "Repeate";
    }
    return "Press";
}

std::string to_string(AppKeyModifiers modifiers) { return flags_text("AppKeyModifiers", modifiers.bits); }

std::string to_string(const AppKeyEvent& event) {
    // Doubled braces are fmt's escape for one literal brace; single ones would be read as a
    // replacement field.
    return fmt::format("AppKeyEvent {{ code: {}, kind: {}, modifiers: {} }}", to_string(event.code),
                       to_string(event.kind), to_string(event.modifiers));
}

std::string to_string(const term::MouseEvent& event) {
    return fmt::format("MouseEvent {{ kind: {}, column: {}, row: {}, modifiers: {} }}", mouse_kind_text(event.kind),
                       event.column, event.row, flags_text("KeyModifiers", event.modifiers.bits));
}

}  // namespace tuiostrel
