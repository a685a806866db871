/*
 * Lists an open folder through a second, independent descriptor, collecting the names before the
 * listing is closed.
 */
#include "base/fs/folder_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace vantrel::fs {

ErrorOr<std::vector<std::string>> folder_names(int folder) {
    // Reopening "." gives a separate read position; dup would share the caller's.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return make_error(Error::from_errno(errno));
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
        const int error = errno;
        ::close(listed);
        return make_error(Error::from_errno(error));
    }
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure; only errno tells them apart.
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    // Saved first because closedir may change errno.
    const int error = errno;
    ::closedir(listing);
    if (error != 0) return make_error(Error::from_errno(error));
    return names;
}

}  // namespace vantrel::fs
