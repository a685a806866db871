/*
 * Gathers the program's own commands and those of the SDK modules into one dispatch table,
 * together with the caller rules matched to command prefixes.
 */
#include "bin/vantrel/boot/commands/vantrel_commands.h"

#include "bin/vantrel/boot/commands/commands.h"
#include "sdk/application_manager/commands.h"
#include "sdk/callers.h"
#include "sdk/dialog/commands.h"
#include "sdk/fs/commands.h"
#include "sdk/http/commands.h"
#include "sdk/notification/commands.h"
#include "sdk/os/commands.h"
#include "sdk/process/commands.h"
#include "sdk/secrets/commands.h"
#include "sdk/shortcut/commands.h"
#include "sdk/storage/commands.h"
#include "sdk/tray/commands.h"
#include "sdk/window/commands.h"
#include "sdk/terminal/commands.h"

namespace vantrel::boot {

// Building the table can fail, and that error goes to the caller unchanged. A new SDK module needs
// its header above and its commands() in this list, or its commands will not be part of the table.
ErrorOr<dispatch::CommandTable> vantrel_commands() {
    return dispatch::CommandTable::create(
        {
            boot::commands(),
            sdk::application_manager::commands(),
            sdk::os::commands(),
            sdk::notification::commands(),
            sdk::fs::commands(),
            sdk::storage::commands(),
            sdk::secrets::commands(),
            sdk::shortcut::commands(),
            sdk::dialog::commands(),
            sdk::tray::commands(),
            sdk::process::commands(),
            sdk::window::commands(),
            sdk::terminal::commands(),
            sdk::http::commands(),
        },
        {{sdk::command_prefix, sdk::callers}, {"", sdk::own_pages}});
}

}  // namespace vantrel::boot
