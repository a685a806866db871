// Draws one frame of the terminal from the stored screen reply and the screen state.
#pragma once

#include "api/app.h"
#include "base/error.h"
#include "term/buffer.h"

namespace tuiostrel {

// On the first frame after a new screen (fields not loaded) it also takes the reply's input
// fields into the state and puts the cursor on the "focus" field; later frames draw the fields as
// they were edited. A requested copy of the selection goes to app.clipboard and clears the
// selection. A reply that lacks a key the drawing needs (or has another type there) is an error
// that names the key; then neither the state nor the frame has changed.
[[nodiscard]] vantrel::ErrorOr<void> render_screen(App& app, term::Buffer& frame);

// What the first frame of a new screen takes into the state, without drawing: the reply's input
// fields, and the cursor on the "focus" field. Nothing when they are loaded already. The loop
// calls it before a key, a move, a click or a paste acts on the screen, so that one that comes
// before the new screen's first frame (held while its request was open, or on a machine too busy
// for the render clock) edits the new screen's fields instead of none. A reply that lacks a key
// the drawing needs is an error that names the key; then the state has not changed.
[[nodiscard]] vantrel::ErrorOr<void> load_screen_fields(App& app);

}  // namespace tuiostrel
