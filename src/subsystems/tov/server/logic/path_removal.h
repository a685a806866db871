// Removing a local file or folder.
#pragma once

#include <string_view>

#include "base/error.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// "path does not exist: {}" with the decoded path.
inline constexpr std::string_view kPathDoesNotExist = "path does not exist: ";

// Removes `path` (decoded): a folder with everything in it, anything else as a single file.
// A symbolic link is removed as a link, never the folder or file it points to. Fails with
// kPathDoesNotExist when the path (links followed) does not exist or could not name a file
// (it holds a NUL byte), else with the OS error.
ErrorOr<void> remove_path(const IfsRemove& request);

}  // namespace vantrel::tov
