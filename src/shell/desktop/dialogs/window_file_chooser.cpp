/*
 * Packs a file panel request into a task for the main loop, so the calling thread touches no GTK
 * object.
 */
#include "shell/desktop/dialogs/window_file_chooser.h"

#include "shell/desktop/dialogs/file_chooser.h"
#include "shell/shell_core.h"

namespace vantrel::shell::desktop {

bool choose_files_over_window(const AppHandle& app, std::string window_label, FileChooserRequest request,
                              OnFilesChosen on_chosen) {
    const auto& core = app.core();
    auto show = [core, label = std::move(window_label), request = std::move(request),
                 on_chosen = std::move(on_chosen)]() mutable {
        // The label is looked up when the task runs, since the window may have closed after the
        // request was made.
        const detail::WindowEntry* entry = core->windows->find_window(label);
        show_file_chooser(entry != nullptr ? entry->window : nullptr, request, std::move(on_chosen));
    };
    return core->main->invoke(std::move(show));
}

}  // namespace vantrel::shell::desktop
