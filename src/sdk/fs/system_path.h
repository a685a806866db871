// Path texts as the system calls take them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::fs {

// The path as a C string. A text holding a NUL byte names no file: it fails with "file name
// contained an unexpected NUL byte" rather than standing for the shorter path before the NUL.
ErrorOr<const char*> system_path(const std::string& path);

// Whether the system gives the path's status, links followed. Any failure (nothing there, a
// dangling link, no search right, a NUL in the text) is "no".
bool path_exists(const std::string& path);

// `folder`, "/" unless it already ends with one, then `name`.
std::string join_path(std::string_view folder, std::string_view name);

// The path without its last component (trailing "/" and "/." dropped first): "" for a bare
// name, nothing for the root folder or an empty path.
std::optional<std::string> parent_folder(std::string_view path);

}  // namespace vantrel::sdk::fs
