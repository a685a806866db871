/*
 * Keeps the held folders sorted by path length on insertion, so that walking them backwards tries
 * a child before its parent.
 */
#include "packages/application/extraction/made_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ranges>

namespace vantrel::packages::extraction {

bool MadeFolders::holds(const FolderIdentity& identity) const {
    return std::ranges::any_of(made_, [&](const MadeFolder& held) { return held.identity == identity; });
}

bool MadeFolders::take(MadeFolder folder) {
    if (holds(folder.identity)) return false;
    // All lie on one way, so a longer path is a folder further in.
    const auto inner = std::ranges::find_if(
        made_, [&](const MadeFolder& held) { return held.path.native().size() > folder.path.native().size(); });
    // With /a and /a/b/c held, /a/b goes in before /a/b/c. When no held path is longer, inner is
    // the end and the folder is appended.
    made_.insert(inner, std::move(folder));
    return true;
}

void MadeFolders::remove_empty(void (*removed)()) const {
    for (const auto& folder : std::views::reverse(made_)) {
        // A different folder now at the same path is left alone. rmdir itself refuses a folder
        // with contents, so its result is not looked at.
        if (is_held_folder(AT_FDCWD, folder.path.c_str(), folder.held.get())) ::rmdir(folder.path.c_str());
        removed();
    }
}

}  // namespace vantrel::packages::extraction
