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

}  // namespace tuiostrel
