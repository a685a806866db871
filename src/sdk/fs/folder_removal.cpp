/*
 * Deletes a folder tree after ruling out what must not be followed or removed. The path itself is
 * examined with lstat, so a link is seen as a link, while the protection check uses stat to
 * compare where the path leads.
 */
#include "sdk/fs/folder_removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/paths/xdg.h"
#include "sdk/fs/fs_texts.h"
#include "sdk/fs/system_path.h"

namespace vantrel::sdk::fs {

namespace {

// Device and inode are compared together, since inode numbers repeat across file systems.
bool same_file(const struct stat& status, const char* other) {
    struct stat other_status {};
    return ::stat(other, &other_status) == 0 && status.st_dev == other_status.st_dev &&
           status.st_ino == other_status.st_ino;
}

}  // namespace

bool is_protected_folder(const std::string& path) {
    struct stat folder {};
    if (::stat(path.c_str(), &folder) != 0) return false;
    if (same_file(folder, "/")) return true;
    const auto home = paths::find_home_dir();
    return home && same_file(folder, home->c_str());
}

ErrorOr<void> remove_folder_tree(const std::string& path) {
    const char* system = TRY(system_path(path));
    struct stat status {};
    if (::lstat(system, &status) != 0) return make_error(Error::from_errno(errno));
    // Handled before the protection check, which follows links: a link to the home folder can thus
    // be removed while the folder stays.
    if (S_ISLNK(status.st_mode)) {
        if (::unlink(system) != 0) return make_error(Error::from_errno(errno));
        return {};
    }
    if (!S_ISDIR(status.st_mode)) return make_error(Error::from_errno(ENOTDIR));
    if (is_protected_folder(path)) return make_error(std::string(texts::protected_folder));
    // Given an error_code, remove_all reports system errors through it rather than by throwing.
    std::error_code error;
    std::filesystem::remove_all(system, error);
    if (error) return make_error(Error::from_errno(error.value()));
    return {};
}

}  // namespace vantrel::sdk::fs
