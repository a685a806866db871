// Replacing the whole content of a text file for the write command.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::fs {

// Creates the target's parent folder and the missing folders above it (0777 less the umask),
// writes `contents` to ".vantrel-<uuid>.tmp" in that folder (0666 less the umask, or the
// permission bits of the regular file it replaces), flushes it to disk, renames it onto the
// target and flushes the folder. A symbolic link at the target is replaced, not followed.
// Failures: "file path has no parent directory" (the root folder), "could not create <parent>:
// ...", "could not write <temporary>: ...", "could not install <target>: ..."; a failed write
// or rename leaves the target as it was and removes the temporary file.
ErrorOr<void> write_text_file(const std::string& target, std::string_view contents);

}  // namespace vantrel::sdk::fs
