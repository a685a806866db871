/*
 * Hands a panel request to the shell's window file chooser with the stored application handle,
 * moving label, request and callback along and returning its result.
 */
#include "sdk/dialog/shell_file_dialogs.h"

#include "shell/desktop/dialogs/window_file_chooser.h"

namespace vantrel::sdk::dialog {

bool ShellFileDialogs::show(std::string window_label, shell::desktop::FileChooserRequest request,
                            shell::desktop::OnFilesChosen on_chosen) {
    return shell::desktop::choose_files_over_window(app_, std::move(window_label), std::move(request),
                                                    std::move(on_chosen));
}

}  // namespace vantrel::sdk::dialog
