// Removing a folder with everything in it.
#pragma once

#include <string>

#include "base/error.h"

namespace vantrel::sdk::fs {

// Removes the folder at `path` and everything below it; symbolic links inside are removed as
// links, never followed, and a link at `path` itself is removed alone. A file at `path` fails
// with "Not a directory (os error 20)". The root folder and the home folder (under any
// spelling, e.g. "//", "/home/me/.") are refused with texts::protected_folder before anything
// is removed. Other failures are the system's error; a failure part-way leaves the rest.
ErrorOr<void> remove_folder_tree(const std::string& path);

// Whether `path` names the root folder or the home folder, compared by identity (device and
// inode, links followed) rather than by spelling.
bool is_protected_folder(const std::string& path);

}  // namespace vantrel::sdk::fs
