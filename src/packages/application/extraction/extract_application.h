// Unpacking an application package archive for an installer.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace vantrel::packages::extraction {

// Unpacks the ZIP archive at `archive` into `destination` and checks that the package has a
// manifest with an id. In order: the archive is opened and its directory read; its entries are
// counted, found and their declared sizes summed (check_archive_before_writing); the
// destination is created with its parents where missing and must be empty; every entry is
// unpacked in archive order (unsafe names and symbolic links refused, each file cut at its
// declared size, recorded permission bits masked to 0777); the manifest's id is read.
//
// The package is unpacked beside the destination (StagingFolder) and takes its place only
// when all of this has succeeded, so a failed or killed run leaves the destination as empty as
// it found it. A refused run removes every folder it made, the destination and its parents,
// and keeps every folder that was there before it; what a killed run made goes with the next
// run beside it, the destination and its parents while they are empty, and nothing else does
// (see StagingFolder). A destination that is a symbolic link, and an archive that is not a
// regular file, are refused, and so is a destination that appears while the run makes it. The
// error is the text of the first check that failed.
ErrorOr<void> extract_application(const std::filesystem::path& archive, const std::filesystem::path& destination);

}  // namespace vantrel::packages::extraction
