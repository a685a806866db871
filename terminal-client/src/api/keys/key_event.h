// The application's key vocabulary.
#pragma once

#include <cstdint>

namespace tuiostrel {

enum class AppKeyEventKind : std::uint8_t { Press, Release, Repeate };

// Each flag is one bit, so a set is their bitwise or: SHIFT with CONTROL is 0x03.
enum AppKeyModifierBits : std::uint8_t {
    SHIFT = 0x01,
    CONTROL = 0x02,
    ALT = 0x04,
    SUPER = 0x08,
    HYPER = 0x10,
    META = 0x20,
};
struct AppKeyModifiers {
    std::uint8_t bits = 0;  // NONE when 0
    // True only if all the asked flags are set: 0x03 contains SHIFT, but 0x01 does not contain
    // SHIFT | CONTROL. Asking for 0 gives true.
    [[nodiscard]] bool contains(std::uint8_t flags) const { return (bits & flags) == flags; }
    friend bool operator==(const AppKeyModifiers&, const AppKeyModifiers&) = default;
};

// A new kind also needs a case in key_display_name and in to_string, which otherwise call it Null.
enum class AppKeyCodeKind : std::uint8_t {
    Char, Esc, PageUp, PageDown, Left, Right, Up, Down, Tab, BackTab, Enter, Home, End, Delete,
    NumLock, CapsLock, ScrollLock, Insert, PrintScreen, Pause, Backspace, Null, NumpadDigit,
    NumpadPlus, NumpadMinus, NumpadDivide, NumpadMultiply, NumpadEnter, F,
};
// ch and number take part in equality whatever the kind, so they should be 0 where the kind does
// not use them.
struct AppKeyCode {
    AppKeyCodeKind kind = AppKeyCodeKind::Null;
    char32_t ch = 0;          // Char
    std::uint8_t number = 0;  // NumpadDigit, F
    friend bool operator==(const AppKeyCode&, const AppKeyCode&) = default;
};

struct AppKeyEvent {
    AppKeyCode code;
    AppKeyEventKind kind = AppKeyEventKind::Press;
    AppKeyModifiers modifiers;
    friend bool operator==(const AppKeyEvent&, const AppKeyEvent&) = default;
};

}  // namespace tuiostrel
