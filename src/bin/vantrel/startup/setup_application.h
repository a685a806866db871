// The set-up step: run once on the main loop after the windows exist and before any run
// event. Deep links, settings and the legacy take-over, the login item, the tray, the
// subsystem "tov", the boot coordinator, and the splash window.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "shell/app_handle.h"

namespace vantrel::startup {

inline constexpr std::string_view tov_subsystem_id = "tov";
inline constexpr std::string_view tov_stop_message = "{\"event\":\"stop\"}\n";

ErrorOr<void> setup_application(shell::AppHandle app);

// The shell's resource folder: share/vantrel beside bin/ when installed, else the folder of
// the executable (the build tree).
ErrorOr<std::filesystem::path> resource_dir();

}  // namespace vantrel::startup
