// Open and save panels over one of the application's windows, asked for from any thread. The
// panel is shown on the main loop, the only place GTK may be touched; nothing waits for it.
#pragma once

#include <string>

#include "shell/app_handle.h"
#include "shell/desktop/dialogs/file_chooser_request.h"

namespace vantrel::shell::desktop {

// Hands the panel to the main loop, which shows it over the window of `window_label` (or with
// no parent when no window has that label) and calls `on_chosen` there once it closes. False
// when the loop has ended: `on_chosen` is then dropped without being called.
bool choose_files_over_window(const AppHandle& app, std::string window_label, FileChooserRequest request,
                              OnFilesChosen on_chosen);

}  // namespace vantrel::shell::desktop
