// Making a folder together with the missing folders above it.
#pragma once

#include <string>

#include "base/error.h"

namespace vantrel::sdk::fs {

// Makes the folder and every missing one above it, each 0777 less the process's umask; an
// existing folder (a link to one counts) is no error, and "" stands for the working folder.
// Fails with the system's error, e.g. "File exists (os error 17)" when a file stands at the
// path, "Not a directory (os error 20)" when one stands above it.
ErrorOr<void> create_folders(const std::string& folder);

}  // namespace vantrel::sdk::fs
