// Tab and BackTab: from entry field to entry field, skipping protected ones, round the screen.
#pragma once

#include "api/app.h"

namespace tuiostrel {

// To the next field after the one under the cursor (by reply order) that is not protected, else
// to the first one; the cursor stays when every field is protected.
void next_field(App& app);
// The same backwards: the last such field before the one under the cursor, else the last one.
void previous_field(App& app);

}  // namespace tuiostrel
