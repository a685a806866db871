// The file-system looks that the package path rules and discovery share. A path holding a NUL
// byte names no file: the looks fail on it instead of looking at the path cut short.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::packages {

// Absolute, symbolic links resolved, no "." or ".."; the system's error text on failure
// ("No such file or directory (os error 2)").
ErrorOr<std::filesystem::path> canonical_path(const std::filesystem::path& path);
// Whether the path names a regular file, symbolic links followed.
bool names_regular_file(const std::filesystem::path& path);
// Whether a "/"-separated path has a ".." part (which would step out of where it starts).
bool steps_up(std::string_view path);
// Whether `path` is `folder` or lies below it, compared part by part (both canonical).
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace vantrel::packages
