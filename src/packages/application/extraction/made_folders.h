// The folders on the way to a destination that a run holds as its own: the ones it made, and the
// ones that an ended run made and this one took over. Each is known by its identity (device and
// inode) as well as its path, so that it goes only while it is still the folder that was made.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace vantrel::packages::extraction {

// Which folder a folder is, whatever its path: its device and inode.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    static FolderIdentity of(const struct stat& st) { return {st.st_dev, st.st_ino}; }
    // Whether `st` is the status of a folder, and of this one.
    [[nodiscard]] bool is(const struct stat& st) const {
        return S_ISDIR(st.st_mode) && st.st_dev == device && st.st_ino == inode;
    }
    bool operator==(const FolderIdentity&) const = default;
};

struct MadeFolder {
    std::filesystem::path path;
    FolderIdentity identity;
};

class MadeFolders {
public:
    // Holds `folder`, one of the folders on the way to the destination. False when it is held
    // already.
    bool take(MadeFolder folder);
    [[nodiscard]] bool holds(const FolderIdentity& identity) const;

    // The folders held, the outermost first.
    [[nodiscard]] const std::vector<MadeFolder>& folders() const { return made_; }

    // Removes each folder held that is still the one made and empty, the innermost first;
    // `removed` is told after each attempt.
    void remove_empty(void (*removed)()) const;

private:
    std::vector<MadeFolder> made_;  // outermost first
};

}  // namespace vantrel::packages::extraction
