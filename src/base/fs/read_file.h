// Reading a whole file into memory.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"

namespace vantrel::fs {

// Every byte of the file at `path`. Fails with the system's text ("<strerror text> (os error
// N)") when it cannot be opened or a read fails; a failed read gives no partial contents.
ErrorOr<std::string> read_file(const std::filesystem::path& path);

}  // namespace vantrel::fs
