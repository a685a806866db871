// Native open and save panels (GtkFileChooserNative), answered through a callback. Main loop only.
#pragma once

#include <gtk/gtk.h>

#include "shell/desktop/file_chooser_request.h"

namespace vantrel::shell::desktop {

// Shows the panel over `parent` (transient for it and modal to it), or with no parent when it is
// null. The chooser keeps itself alive until it has answered; it is returned for tests, unowned.
GtkFileChooserNative* show_file_chooser(GtkWindow* parent, const FileChooserRequest& request,
                                        OnFilesChosen on_chosen);

}  // namespace vantrel::shell::desktop
