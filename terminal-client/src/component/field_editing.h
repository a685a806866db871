// Typing into the field under the cursor, and the editing keys Home, End, Delete and Backspace.
#pragma once

#include "api/app.h"
#include "api/keys/key_event.h"

namespace tuiostrel {

// Overwrites (or, in insert mode, inserts when the field ends in a space) the typed character,
// upper-casing the field when it asks for that; moves the cursor by the key's step. When the step
// reaches the field's end (or on Shift+End, which blanks the rest of the field) it posts Tab, or
// Enter for an auto-enter field, on app.sender. Protected fields keep their text. Without a field
// under the cursor nothing happens.
void edit_field(App& app, const AppKeyEvent& key);

}  // namespace tuiostrel
