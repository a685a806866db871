// What each key does in the application loop: edit locally, move, select, or post a message to
// the loop itself (Fetch, MoveCursor, Quit).
#pragma once

#include "api/app.h"
#include "api/keys/key_event.h"

namespace tuiostrel {

// What is left for the loop after the key has been handled here.
enum class KeyFollowUp {
    none,
    read_clipboard,  // Ctrl+V: read the system clipboard and post PastEvent with its text
};

// Handles one key press on the App:
//   Ctrl+q         post Quit               Ctrl+a   select all      Ctrl+c  request a copy of the selection
//   Ctrl+v         read_clipboard          Esc      clear the selection, else post Fetch (ATTN)
//   PageUp/Down, Enter, F1..F12            post Fetch
//   arrows         post MoveCursor         Tab / BackTab   next / previous field
//   Insert         toggle insert mode      Ctrl+Home       toggle the ruler
//   everything else (characters, Home, End, Delete, Backspace, F13 and up, ...)  edit_field
// A Ctrl+A that the stored screen cannot serve (no size) changes nothing.
KeyFollowUp handle_key(App& app, const AppKeyEvent& key);

}  // namespace tuiostrel
