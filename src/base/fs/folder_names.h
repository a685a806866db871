// The names in an open folder, read through a descriptor of their own, so the caller's one
// stays where it was and may go on being used for the folder.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"

namespace vantrel::fs {

// Every name in the open folder `folder`, "." and ".." left out, in the order the folder gives
// them. The error is the system's.
ErrorOr<std::vector<std::string>> folder_names(int folder);

}  // namespace vantrel::fs
