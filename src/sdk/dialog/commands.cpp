#include "sdk/dialog/commands.h"

#include "sdk/callers.h"
#include "sdk/dialog/handlers.h"

namespace vantrel::sdk::dialog {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr dispatch::CommandRow rows[] = {
    // The panel is shown over the calling window, so the caller must be that window's webview.
    command<&handlers::open>("application_dialog_open", window_callers, Permission{"dialog:open"}),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::dialog
