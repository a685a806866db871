// Files of a package named by the manifest: package-relative paths that begin with "./" (or
// ".\") and never step out with "..". A "\" in such a path is read as "/", in the check and in
// every later use, so that a path that passes the check names the same file when it is loaded.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "packages/paths/package_folder.h"

namespace vantrel::packages {

// The package-relative path as it is resolved: every "\" replaced by "/".
std::string package_path_text(std::string_view value);

// Checks that `value` names a regular file inside the package (symbolic links followed). The
// failure texts name the field ("main", "icon", "view entry", ...) and the value as written.
ErrorOr<void> resolve_package_file(const PackageFolder& package, std::string_view field,
                                   std::string_view value);

}  // namespace vantrel::packages
