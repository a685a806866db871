#include "base/fs/remove_tree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/folder_names.h"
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

ErrorOr<void> remove_contents(int folder, const std::function<bool(std::string_view)>& spared) {
    // The names are read first and removed after, so the listing never changes while it is read.
    const auto names = TRY(folder_names(folder));
    for (const auto& name : names)
        if (!spared || !spared(name)) TRY(remove_tree_at(folder, name.c_str()));
    return {};
}

ErrorOr<void> remove_contents(int folder, std::string_view spared) {
    return remove_contents(folder, [&](std::string_view name) { return !spared.empty() && name == spared; });
}

}  // namespace vantrel::fs
