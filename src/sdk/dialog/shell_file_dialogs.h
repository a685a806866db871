// The file dialogs of the running program: native panels over the shell's windows.
#pragma once

#include "sdk/dialog/file_dialogs.h"
#include "shell/app_handle.h"

namespace vantrel::sdk::dialog {

class ShellFileDialogs final : public FileDialogs {
public:
    explicit ShellFileDialogs(shell::AppHandle app) : app_(std::move(app)) {}
    bool show(std::string window_label, shell::desktop::FileChooserRequest request,
              shell::desktop::OnFilesChosen on_chosen) override;

private:
    shell::AppHandle app_;
};

}  // namespace vantrel::sdk::dialog
