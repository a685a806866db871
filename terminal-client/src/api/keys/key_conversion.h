// A key event of the terminal as the application's key event.
#pragma once

#include "api/keys/key_event.h"
#include "term/events.h"

namespace tuiostrel {

// Codes map one to one (character and function-key number carried over); the keypad is not
// told apart, so none of the Numpad codes is ever produced; the menu key, the keypad's centre
// key, media keys and lone modifier keys become Null. The six modifier flags carry over; the
// kind maps by name (repeat to Repeate).
AppKeyEvent to_app_key_event(const term::KeyEvent& event);

}  // namespace tuiostrel
