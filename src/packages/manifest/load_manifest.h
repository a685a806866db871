// Reading one package's manifest: the file is read, parsed by the strict JSON reader and
// checked completely, in a fixed order; the first failure is the result. Nothing on disk is
// changed and no state is kept, so loads may run on any thread at once.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "packages/manifest/application_manifest.h"
#include "packages/paths/package_folder.h"

namespace vantrel::packages {

// `manifest_path` is `package_dir` joined with "vantrel.package.json".
ErrorOr<ApplicationManifest> load_application_manifest(const PackageFolder& package_dir,
                                                       const std::filesystem::path& manifest_path);

}  // namespace vantrel::packages
