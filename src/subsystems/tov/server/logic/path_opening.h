// Opening a local path with the desktop's default application.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// Opens the folder `path` (decoded), or for a regular file (links followed) the folder that
// holds it, with the desktop opener, and waits for the opener to exit. A relative path is
// made absolute first, so it never reads as an option of the opener. Fails with the OS error
// when the opener cannot be started, and with "Launcher <command> failed: <exit status>" when
// it exits unsuccessfully.
ErrorOr<void> open_path(const IfsPost& request);

// Hands `path` itself to the opener (made absolute when relative) and waits for it; the same
// failures as open_path.
ErrorOr<void> open_with_opener(const std::filesystem::path& path);

}  // namespace vantrel::tov
