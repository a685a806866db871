// The folders a run makes on the way to where it writes, each with its identity (device and
// inode). Unless the run keeps them they go again, the deepest first, each only while it is
// empty and still the folder that was made, so a refused run leaves every folder that was there
// before it as it was and none of its own.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <vector>

#include "base/error.h"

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
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders();

    // Makes each missing folder of `path`, `path` included (0777 less the umask), and remembers
    // the ones it made. The error is the system's.
    ErrorOr<void> make(const std::filesystem::path& path);

    // Takes `folder`, which a killed run made and left on the way to this run's destination, as
    // one of this run's own, to go with a refusal of this run. Folders are taken the innermost
    // first, each outside the ones held already. False when it is held already.
    bool adopt(MadeFolder folder);

    // The folders made and taken so far, the outermost first.
    [[nodiscard]] const std::vector<MadeFolder>& folders() const { return made_; }

    // The run succeeded: the folders it made stay.
    void keep() { made_.clear(); }

private:
    std::vector<MadeFolder> made_;  // outermost first
};

}  // namespace vantrel::packages::extraction
