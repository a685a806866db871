// Where the file dialog command shows its panels: the program manages one over the shell's
// windows; tests give one that answers as they say.
#pragma once

#include <string>

#include "shell/desktop/dialogs/file_chooser_request.h"

namespace vantrel::sdk::dialog {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Shows `request` over the window of `window_label` without waiting for it, and calls
    // `on_chosen` once when it closes. False when no panel can be shown any more; `on_chosen` is
    // then dropped without being called, as it is when the panel never closes.
    virtual bool show(std::string window_label, shell::desktop::FileChooserRequest request,
                      shell::desktop::OnFilesChosen on_chosen) = 0;
};

}  // namespace vantrel::sdk::dialog
