// The desktop services vantrel registers with the shell, by the names its Parts use.
#pragma once

#include "bin/vantrel/boot/boot_coordinator.h"
#include "lib/login_items/login_items.h"
#include "lib/settings/settings_manager.h"
#include "packages/application/package_manager.h"
#include "shell/desktop/notifications/notifications.h"
#include "shell/desktop/tray/tray.h"
