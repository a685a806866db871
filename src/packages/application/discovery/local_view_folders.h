// The folders of the accepted applications' local view pages, which the shell's asset protocol
// must serve for those pages to load.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "packages/application/discovery/application_discovery.h"
#include "packages/application/local_asset_scope.h"
#include "packages/manifest/application_manifest.h"

namespace vantrel::packages {

// Application id and folder: a folder is served to the pages of the application whose views
// are in it, in that application's origin, and to no other application's pages.
using LocalViewFolders = std::set<std::pair<std::string, std::filesystem::path>>;

// The canonical parent folder of every "file:" view entry of the scan's applications, each
// once per application. Reads the file system. A folder that is the file system's root or the
// home folder itself would open too much of the disk: the application whose view asks for it
// is left out of the scan (its applications and its table), with a diagnostic of its own
// package folder, and the others are discovered as usual. An entry that cannot be resolved
// fails the whole discovery.
ErrorOr<LocalViewFolders> local_view_folders(DiscoveryScan& scan, const std::filesystem::path& home);

// Allows each folder in `scope` to its application (none given: the shell has no asset
// protocol). The file system's root and the home folder itself are never allowed: a page there
// would open too much of the disk. Folders allowed before a failure stay allowed.
ErrorOr<void> allow_local_view_folders(const LocalViewFolders& folders, LocalAssetScope* scope,
                                       const std::filesystem::path& home);

}  // namespace vantrel::packages
