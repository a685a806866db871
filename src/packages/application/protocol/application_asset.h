// A file of a registered application's package, named by a package-relative path: the
// canonical file and the MIME type it is served with.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "packages/registry/application_package_registry.h"

namespace vantrel::packages {

struct ResolvedAsset {
    std::filesystem::path file;  // canonical, absolute, a regular file inside the package folder
    std::string mime;
};

// The path must be relative and plain ("a/b.js", "a//b/./c.css"; never "/x", "./x", "a/../b"
// or a backslash); symbolic links are followed, and the file they reach must stay inside the
// package folder. The MIME type follows the extension of the resolved file's name.
ErrorOr<ResolvedAsset> resolve_application_asset(const ApplicationPackageRegistry& registry,
                                                 std::string_view application_id, std::string_view path);

}  // namespace vantrel::packages
