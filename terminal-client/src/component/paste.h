// Pasted text goes into the fields from the cursor on: line by line down the screen, and along a
// row from field to field while a line is longer than the field it starts in.
#pragma once

#include <string_view>

#include "api/app.h"

namespace tuiostrel {

// Writes protected fields too, never upper-cases, never moves the cursor and posts nothing. Fields
// with a hidden attribute are passed over; a field's length never changes.
void paste_text(App& app, std::string_view text);

}  // namespace tuiostrel
