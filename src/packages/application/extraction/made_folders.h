// The folders a run makes on the way to where it writes. Unless the run keeps them they go
// again, the deepest first and each only while it is empty, so a refused run leaves every
// folder that was there before it as it was and none of its own.
#pragma once

#include <filesystem>
#include <vector>

#include "base/error.h"

namespace vantrel::packages::extraction {

class MadeFolders {
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    ~MadeFolders();

    // Makes each missing folder of `path`, `path` included (0777 less the umask), and remembers
    // the ones it made. The error is the system's.
    ErrorOr<void> make(const std::filesystem::path& path);

    // The run succeeded: the folders it made stay.
    void keep() { made_.clear(); }

private:
    std::vector<std::filesystem::path> made_;  // outermost first
};

}  // namespace vantrel::packages::extraction
