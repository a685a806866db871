// Arrow keys: the cursor, or with Control or Shift the selection rectangle.
#pragma once

#include "api/app.h"
#include "api/keys/key_event.h"
#include "base/error.h"

namespace tuiostrel {

// dx and dy are -1, 0 or 1. Without modifiers the cursor moves and wraps at the screen's edges
// (down from the message line's row above goes to row 1); with Control the whole selection moves;
// with Shift (and no Control) its end corner moves; with other modifiers alone nothing happens.
// Needs the reply's integers "width", "height" and "errLin"; without them it changes nothing and
// gives an error that names the missing key.
[[nodiscard]] vantrel::ErrorOr<void> move_cursor(App& app, int dx, int dy, const AppKeyEvent& key);

// Ctrl+A: the selection from (1, 1) to (width - 1, height - 1); the cursor stays. Needs the integer
// "width" and the non-negative integer "height".
[[nodiscard]] vantrel::ErrorOr<void> select_all(App& app);

}  // namespace tuiostrel
