#include "packages/application/extraction/made_folders.h"

#include <sys/stat.h>
#include <unistd.h>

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
        if (::mkdir(folder.c_str(), 0777) == 0)
            made_.push_back(folder);
        else if (errno != EEXIST)  // "x/.." once "x" is made, or a folder another process just made
            return make_error(Error::from_errno(errno));
    }
    return {};
}

MadeFolders::~MadeFolders() {
    for (const auto& folder : std::views::reverse(made_)) ::rmdir(folder.c_str());
}

}  // namespace vantrel::packages::extraction
