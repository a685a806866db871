#include "base/fs/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/fs/unique_fd.h"

namespace vantrel::fs {

ErrorOr<void> remove_tree_at(int folder, const char* name) {
    if (::unlinkat(folder, name, 0) == 0) return {};
    if (errno != EISDIR) return make_error(Error::from_errno(errno));
    // O_NOFOLLOW: a folder swapped for a link since the unlink is refused, not entered.
    const UniqueFd inner(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!inner) return make_error(Error::from_errno(errno));
    TRY(remove_contents(inner.get()));
    if (::unlinkat(folder, name, AT_REMOVEDIR) != 0) return make_error(Error::from_errno(errno));
    return {};
}

ErrorOr<void> remove_contents(int folder, std::string_view spared) {
    // The names are read first and removed after, so the listing never changes while it is read.
    std::vector<std::string> names;
    {
        const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0) return make_error(Error::from_errno(errno));
        DIR* listing = ::fdopendir(listed);
        if (listing == nullptr) {
            const int error = errno;
            ::close(listed);
            return make_error(Error::from_errno(error));
        }
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != ".." && name != spared) names.emplace_back(name);
        }
        const int error = errno;
        ::closedir(listing);
        if (error != 0) return make_error(Error::from_errno(error));
    }
    for (const auto& name : names) TRY(remove_tree_at(folder, name.c_str()));
    return {};
}

}  // namespace vantrel::fs
