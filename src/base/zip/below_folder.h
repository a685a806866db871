// Creating folders and files below an open folder without following symbolic links on the
// way: each part is opened relative to the one before it with O_NOFOLLOW.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/fs/unique_fd.h"

namespace vantrel::zip {

// The folder `parts` below `base`, created with mode 0777 (less the umask) where missing, and
// opened. A part that is a symbolic link or not a folder fails; the error names the path.
ErrorOr<UniqueFd> make_folders_below(int base, const std::vector<std::string>& parts);

// The file `name` in the folder `folder`, created with mode 0666 (less the umask) or emptied,
// open for writing. A symbolic link there fails rather than being followed.
ErrorOr<UniqueFd> create_file_in(int folder, const std::string& name);

}  // namespace vantrel::zip
