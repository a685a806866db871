// The icon that every window of the program shows, for the windows made from now on.
#pragma once

#include "shell/app_config.h"

namespace vantrel::shell::detail {

// Main thread, after GTK is initialised. An icon whose pixels do not fill its size is left out.
void set_default_window_icon(const WindowIcon& icon);

}  // namespace vantrel::shell::detail
