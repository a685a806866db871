// The packages in the user's applications folder that can be uninstalled, sorted by name.
#pragma once

#include <filesystem>
#include <vector>

#include "base/error.h"
#include "sdk/application_manager/application_summary.h"

namespace vantrel::sdk::application_manager {

// Every entry of `applications` that passes the folder rule and has a manifest with an id, in
// the byte order of the names (stable). A folder whose metadata cannot be read lists nothing;
// a folder or entry that cannot be read fails with the system's text. Blocking.
ErrorOr<std::vector<InstalledApplicationSummary>> list_installed_applications(const std::filesystem::path& applications);

}  // namespace vantrel::sdk::application_manager
