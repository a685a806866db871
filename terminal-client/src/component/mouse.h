// The mouse: a press puts the cursor and starts a selection, a drag stretches it, and a release in
// the press's column drops it (a click leaves no selection).
#pragma once

#include "api/app.h"
#include "term/events.h"

namespace tuiostrel {

// Buttons and modifiers are not looked at; moves without a button and the wheel do nothing.
void handle_mouse(App& app, const term::MouseEvent& event);

}  // namespace tuiostrel
