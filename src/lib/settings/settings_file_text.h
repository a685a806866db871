// Reading a small settings file whole, as UTF-8 text.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"

namespace vantrel::settings {

// Whether anything is at the path (its metadata can be read, following symbolic links).
bool has_metadata(const std::filesystem::path& path);
// Whether a regular file is at the path, following symbolic links.
bool is_regular_file_at(const std::filesystem::path& path);

// The whole file; fails with the OS error ("Is a directory (os error 21)") or with "stream
// did not contain valid UTF-8".
ErrorOr<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace vantrel::settings
