// Bringing the main window forward for a second launch or a deep link.
#pragma once

#include "shell/app_handle.h"

namespace vantrel::startup {

// Shows, unminimises and focuses "main"; does nothing without it; failures are dropped.
void focus_main_window(const shell::AppHandle& app);

}  // namespace vantrel::startup
