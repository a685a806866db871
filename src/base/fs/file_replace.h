// Putting new contents into a local file so that a failure never leaves it half written.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::fs {

// Writes `bytes` as the whole content of `path`. A regular file (or a new one) is replaced
// through a temporary file in the same folder and a rename, so a failed write leaves the old
// content as it was; the file keeps its permission bits, and a new one gets 0666 less the
// umask. A symbolic link is followed: the file it points to gets the content, the link stays.
// A file the user may not write is refused as opening it would be ("Permission denied
// (os error 13)"). Special files (devices, pipes), and a writable file in a folder that
// refuses new files, are written in place.
ErrorOr<void> replace_file_contents(const std::filesystem::path& path, std::string_view bytes);

// Creates the folder that holds `path` and its missing ancestors (0777 less the umask);
// nothing to do for a path without a folder part.
ErrorOr<void> create_parent_folders(const std::filesystem::path& path);

}  // namespace vantrel::fs
