// The structural texts of key events, modifiers and mouse records, for the trace log:
//   AppKeyEvent { code: Char('a'), kind: Press, modifiers: AppKeyModifiers(0x0) }
//   MouseEvent { kind: Down(Left), column: 3, row: 7, modifiers: KeyModifiers(SHIFT | CONTROL) }
#pragma once

#include <string>

#include "api/keys/key_event.h"
#include "term/events.h"

namespace tuiostrel {

// "PageUp", "Char('a')", "F(5)", "NumpadDigit(3)".
std::string to_string(const AppKeyCode& code);
// "Press", "Release", "Repeate".
std::string to_string(AppKeyEventKind kind);
// "AppKeyModifiers(SHIFT | CONTROL)", or "AppKeyModifiers(0x0)" for none.
std::string to_string(AppKeyModifiers modifiers);
std::string to_string(const AppKeyEvent& event);
// The terminal's mouse record under its own names (MouseEvent, KeyModifiers).
std::string to_string(const term::MouseEvent& event);

}  // namespace tuiostrel
