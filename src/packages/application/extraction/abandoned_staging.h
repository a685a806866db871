// What ended runs left on the way to a destination, removed or taken over by the run that comes
// there next.
#pragma once

#include <filesystem>

#include "packages/application/extraction/made_folders.h"

namespace vantrel::packages::extraction {

// Looks in the folder of `destination` (a real path) and in each folder above it, up to the top
// of its file system, for staging folders whose run has ended: a run locks its staging folder
// before it marks it, so a marked one whose lock can be taken has no run any more. Of the
// folders such a run recorded, the ones on the way to `destination` are taken into `parents`,
// recorded first in `own`, the open staging folder of this run (whose identity is
// `own_identity`); every other one is removed while it is empty, the innermost first. Then its
// staging folder goes, unless one of its folders could not be recorded here: that one keeps the
// ended run's record until a later run. An empty staging folder with no mark, which a run left
// when it was killed before marking it or after removing the mark, goes too. Nothing else is
// touched.
void remove_abandoned_staging(const std::filesystem::path& destination, int own, const FolderIdentity& own_identity,
                              MadeFolders& parents);

}  // namespace vantrel::packages::extraction
