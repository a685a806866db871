// Native open and save panels (GtkFileChooserNative), answered through a callback. Main loop only.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "shell/desktop/dialogs/file_chooser_request.h"

namespace vantrel::shell::desktop {

// Shows the panel over `parent` (transient for it and modal to it), or with no parent when it is
// null. The chooser keeps itself alive until it has answered; it is returned for tests, unowned.
GtkFileChooserNative* show_file_chooser(GtkWindow* parent, const FileChooserRequest& request,
                                        OnFilesChosen on_chosen);

// What a panel answers for the chosen items (a list of GFile), in their order: each item's
// local path, or the text of its URL when it has none (an item in a remote location), so that
// a choice of remote items is never mistaken for a cancel.
std::vector<std::filesystem::path> chosen_items(GSList* files);

}  // namespace vantrel::shell::desktop
