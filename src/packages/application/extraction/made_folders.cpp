#include "packages/application/extraction/made_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ranges>

namespace vantrel::packages::extraction {

ErrorOr<void> MadeFolders::make(const std::filesystem::path& path) {
    // The missing folders, from `path` up to the first one that is there.
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path folder = path; !folder.empty(); folder = folder.parent_path()) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return make_error(Error::from_errno(ENOTDIR));
            break;
        }
        if (errno != ENOENT) return make_error(Error::from_errno(errno));
        missing.push_back(folder);
    }
    for (const auto& folder : std::views::reverse(missing)) {
        if (::mkdir(folder.c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;  // "x/.." once "x" is made, or a folder another process just made
            return make_error(Error::from_errno(errno));
        }
        struct stat made {};
        if (::lstat(folder.c_str(), &made) != 0) return make_error(Error::from_errno(errno));
        made_.push_back({folder, FolderIdentity::of(made)});
    }
    return {};
}

bool MadeFolders::adopt(MadeFolder folder) {
    if (std::ranges::any_of(made_, [&](const MadeFolder& held) { return held.identity == folder.identity; }))
        return false;
    made_.insert(made_.begin(), std::move(folder));
    return true;
}

MadeFolders::~MadeFolders() {
    for (const auto& folder : std::views::reverse(made_)) {
        struct stat now {};
        if (::lstat(folder.path.c_str(), &now) == 0 && folder.identity.is(now)) ::rmdir(folder.path.c_str());
    }
}

}  // namespace vantrel::packages::extraction
