/*
 * Creates a folder by trying it first and climbing to its parent when the system reports a missing
 * one, then trying again on the way back.
 */
#include "sdk/fs/folder_creation.h"

#include <sys/stat.h>

#include <cerrno>

#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs {

namespace {

bool is_folder(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ErrorOr<void> create_folders(const std::string& folder) {
    if (folder.empty()) return {};
    const char* path = TRY(system_path(folder));
    if (::mkdir(path, 0777) == 0) return {};
    if (errno != ENOENT) {
        // Saved before is_folder, whose stat call can overwrite errno.
        const int error = errno;
        if (is_folder(path)) return {};
        return make_error(Error::from_errno(error));
    }
    const auto parent = parent_folder(folder);
    if (!parent) return make_error("failed to create whole tree");
    TRY(create_folders(*parent));
    if (::mkdir(path, 0777) == 0) return {};
    const int error = errno;
    // Another process may have made the folder since the first try, which counts as success.
    if (is_folder(path)) return {};
    return make_error(Error::from_errno(error));
}

}  // namespace vantrel::sdk::fs
