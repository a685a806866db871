// What the terminal reports: keys, mouse, resize, focus and pasted text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tuiostrel::term {

// Modifier flags, the same bits as the keys the terminal reports.
enum KeyModifierBits : std::uint8_t {
    kShift = 0x01,
    kControl = 0x02,
    kAlt = 0x04,
    kSuper = 0x08,
    kHyper = 0x10,
    kMeta = 0x20,
};
// A set of KeyModifierBits joined with OR: Ctrl+Alt is 0x02 | 0x04 = 0x06. Equality compares the
// whole set, so Ctrl+Shift does not equal Ctrl.
struct KeyModifiers {
    std::uint8_t bits = 0;
    friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

enum class KeyCodeKind : std::uint8_t {
    Char, Esc, PageUp, PageDown, Left, Right, Up, Down, Tab, BackTab, Enter, Home, End, Delete,
    NumLock, CapsLock, ScrollLock, Insert, PrintScreen, Pause, Backspace, Null,
    KeypadBegin, Menu, Media, Modifier,  // reported but named Null by the application
    F,
};
// Equality also compares ch and number, so a key of a kind that does not use them has to leave
// them at 0 to match.
struct KeyCode {
    KeyCodeKind kind = KeyCodeKind::Null;
    char32_t ch = 0;        // Char
    std::uint8_t number = 0;  // F
    friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

enum class KeyEventKind : std::uint8_t { Press, Release, Repeat };

// The kind takes part in equality, so the release of a key differs from its press.
struct KeyEvent {
    KeyCode code;
    KeyModifiers modifiers;
    KeyEventKind kind = KeyEventKind::Press;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

enum class MouseButton : std::uint8_t { Left, Right, Middle };
enum class MouseEventKindTag : std::uint8_t { Down, Up, Drag, Moved, ScrollDown, ScrollUp, ScrollLeft, ScrollRight };
// The button stays at its default for moves and scrolls; another value there would make two
// otherwise equal scrolls compare unequal.
struct MouseEventKind {
    MouseEventKindTag tag = MouseEventKindTag::Moved;
    MouseButton button = MouseButton::Left;  // Down, Up and Drag only
    friend bool operator==(const MouseEventKind&, const MouseEventKind&) = default;
};
struct MouseEvent {
    MouseEventKind kind;
    // The top left cell is column 0, row 0, whereas the terminal's cursor sequences count from 1.
    std::uint16_t column = 0;  // 0-based
    std::uint16_t row = 0;     // 0-based
    KeyModifiers modifiers;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

struct Resize {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    friend bool operator==(const Resize&, const Resize&) = default;
};
// Carries no data: which alternative the Event variant holds says it all, and two of them are
// equal.
struct FocusGained {
    friend bool operator==(const FocusGained&, const FocusGained&) = default;
};
struct FocusLost {
    friend bool operator==(const FocusLost&, const FocusLost&) = default;
};
struct Paste {
    std::string text;
    friend bool operator==(const Paste&, const Paste&) = default;
};

using Event = std::variant<KeyEvent, MouseEvent, Resize, FocusGained, FocusLost, Paste>;

}  // namespace tuiostrel::term
