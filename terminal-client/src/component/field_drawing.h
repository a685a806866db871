// Draws one input field: its text from its cell on, continuing in column 1 of the next row
// after the screen width.
#pragma once

#include "api/app.h"
#include "term/buffer.h"

namespace tuiostrel {

// An empty text draws nothing; a hidden field shows spaces; cells outside the frame are skipped.
void draw_field(const InputField& field, term::Buffer& frame);

}  // namespace tuiostrel
