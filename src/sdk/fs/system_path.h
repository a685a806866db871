// Path texts as the system calls take them.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::fs {

// The path as a C string. A text holding a NUL byte names no file: it fails with "file name
// contained an unexpected NUL byte" rather than standing for the shorter path before the NUL.
ErrorOr<const char*> system_path(const std::string& path);

// `folder`, "/" unless it already ends with one, then `name`.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace vantrel::sdk::fs
