// The programs an application may run are the ones it carries in its own package: a path
// relative to the application's root folder, resolved to the canonical path of a regular file
// that lies inside the package. A package may ship one program per target side by side: the
// plain name first, then the name with the build's target triple before the extension
// ("bin/tool" -> "bin/tool-x86_64-unknown-linux-gnu", "bin/tool.sh" -> "bin/tool-<triple>.sh").
//
// Error texts:
//   "application package is not registered"            the id is unknown (looked up first)
//   "invalid application executable path: {}"         empty, absolute, or with a ".." component
//   "application executable does not exist at {}"      no candidate is a regular file (the first)
//   "could not resolve application binary: {}"         the canonical path failed (system error)
//   "application executable escapes its package"       the file lies outside the package folder
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "packages/registry/application_package_registry.h"

namespace vantrel::packages {

// `path` is used exactly as given. The registry's read lock is held across the file checks, so
// a discovery that replaces the table waits for the resolution. The executable bit is not
// checked: starting the program does that.
[[nodiscard]] ErrorOr<std::filesystem::path> resolve_application_executable(
    const ApplicationPackageRegistry& registry, std::string_view application_id, std::string_view path);

}  // namespace vantrel::packages
