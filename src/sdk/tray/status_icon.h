// The icon before a tray item that has a status: a 16x16 disc in the status's colour, centred
// on pixel (7, 7) with a squared radius of 9, on a transparent ground.
#pragma once

#include "sdk/tray/tray_items.h"
#include "shell/desktop/menus/menu_editor.h"

namespace vantrel::sdk::tray {

shell::desktop::RgbaIcon status_icon(TrayItemStatus status);

}  // namespace vantrel::sdk::tray
