// The display name of every key code; upper-cased, it is the name a key is posted under.
#pragma once

#include <string>

#include "api/keys/key_event.h"

namespace tuiostrel {

// "Esc", "Page Up", "F1", "Numpad 5", a character as itself (UTF-8) and the space as "Space".
// Note the three that differ from their codes: Backspace is "Delete", Delete is "Fwd Del" and
// NumpadPlus is "FieldExit".
std::string key_display_name(const AppKeyCode& code);

}  // namespace tuiostrel
