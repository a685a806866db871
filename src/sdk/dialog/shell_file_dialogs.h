// The file dialogs of the running program: native panels over the shell's windows.
#pragma once

#include <string>
#include <utility>

#include "sdk/dialog/file_dialogs.h"
#include "shell/app_handle.h"
#include "shell/desktop/dialogs/window_file_chooser.h"

namespace vantrel::sdk::dialog {

class ShellFileDialogs final : public FileDialogs {
public:
    explicit ShellFileDialogs(shell::AppHandle app) : app_(std::move(app)) {}
    bool show(std::string window_label, shell::desktop::FileChooserRequest request,
              shell::desktop::OnFilesChosen on_chosen) override {
        return shell::desktop::choose_files_over_window(app_, std::move(window_label), std::move(request),
                                                        std::move(on_chosen));
    }

private:
    shell::AppHandle app_;
};

}  // namespace vantrel::sdk::dialog
