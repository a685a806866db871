// How a file command turns the path text an application gave into the path it works on.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "packages/registry/application_package_registry.h"

namespace vantrel::sdk::fs {

// A blank text fails with "path cannot be empty". Otherwise the text goes through both variable
// passes; a leading "~" alone or before "/" becomes the home folder (unless only the strict pass
// put it there); a path that then begins with "/" is returned as it is, and any other is placed
// in the application's root folder: the folder, "/" unless it ends with one, then the text.
// Nothing is normalised and nothing confines the result. Touches no file.
ErrorOr<std::string> expand_application_path(const packages::ApplicationPackageRegistry& registry,
                                             std::string_view application_id, std::string_view text);

}  // namespace vantrel::sdk::fs
