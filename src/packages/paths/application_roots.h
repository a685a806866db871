// The folders where application packages and the platform clients are installed: the
// system-wide root, then the user's own.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::packages {

inline constexpr std::string_view kSystemApplicationsRoot = "/usr/share/Vantrel/applications";
// The folder directly in each root that holds the installed platform clients under "bin".
inline constexpr std::string_view kPlatformFolder = "dev.vantrel.platform";

// $XDG_DATA_HOME/Vantrel/applications; fails with "the operating system did not provide a
// local application data directory".
ErrorOr<std::filesystem::path> user_applications_dir();

// The system-wide root, then the user root unless it is the same folder.
ErrorOr<std::vector<std::filesystem::path>> application_roots();

}  // namespace vantrel::packages
