// The folders on the way to a destination that a run holds as its own: the ones it made, and the
// ones that an ended run made and this one took over. Each is held open while the run lives, so
// that it goes only while it is still the folder that was made.
#pragma once

#include <filesystem>
#include <vector>

#include "base/fs/unique_fd.h"
#include "packages/application/extraction/folder_identity.h"

namespace vantrel::packages::extraction {

struct MadeFolder {
    std::filesystem::path path;
    FolderIdentity identity;
    UniqueFd held;  // the folder, held open
};

class MadeFolders {
public:
    // Holds `folder`, one of the folders on the way to the destination. False when it is held
    // already.
    bool take(MadeFolder folder);
    [[nodiscard]] bool holds(const FolderIdentity& identity) const;

    // The folders held, the outermost first.
    [[nodiscard]] const std::vector<MadeFolder>& folders() const { return made_; }

    // Removes each folder held that is still at its path and empty, the innermost first;
    // `removed` is told after each attempt.
    void remove_empty(void (*removed)()) const;

private:
    std::vector<MadeFolder> made_;  // outermost first
};

}  // namespace vantrel::packages::extraction
