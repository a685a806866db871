// The icon of every window of vantrel, compiled in as plain pixels.
#pragma once

#include <array>
#include <cstdint>

#include "shell/app_config.h"

namespace vantrel::startup {

shell::WindowIcon default_window_icon();

}  // namespace vantrel::startup
