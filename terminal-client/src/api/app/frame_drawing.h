// One frame of the session on the terminal: the terminal adapted to its current size, the stored
// screen drawn into a fresh buffer, and the cells that changed written out.
#pragma once

#include "api/app.h"
#include "base/error.h"
#include "term/terminal.h"

namespace tuiostrel {

// Fails only when the terminal cannot be measured or written to. A stored reply that cannot be
// drawn (a key the drawing needs is missing) leaves the frame on the screen as it was: such a
// reply is usually a step of the session ("cmd", "close") that the next reply replaces.
[[nodiscard]] vantrel::ErrorOr<void> draw_frame(App& app, term::Terminal& terminal);

}  // namespace tuiostrel
