// The icon of every window of vantrel-client, compiled in as plain pixels.
#pragma once

#include <array>
#include <cstdint>

#include "shell/app_config.h"

namespace vantrel::client {

shell::WindowIcon client_window_icon();

}  // namespace vantrel::client
