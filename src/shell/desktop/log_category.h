// Log category of the desktop integration: tray, menus, notifications, dialogs, single instance.
#pragma once

#include "base/log/log.h"

namespace vantrel::shell::desktop {

inline constexpr log::Category kDesktopLog{"vantrel::shell::desktop"};

}  // namespace vantrel::shell::desktop
