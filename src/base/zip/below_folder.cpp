/*
 * Walks down from an open folder one part at a time, holding a descriptor for the level reached,
 * and creates files in a folder opened that way.
 */
#include "base/zip/below_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

namespace vantrel::zip {

ErrorOr<UniqueFd> make_folders_below(int base, const std::vector<std::string>& parts) {
    // A duplicate, so the caller's `base` stays open; with no parts, it is the result.
    UniqueFd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!current) return make_error(Error::from_errno(errno));
    std::string path = ".";
    for (const auto& part : parts) {
        path += "/" + part;
        // Something already there is fine at this point; openat below decides whether it is a real
        // folder.
        if (::mkdirat(current.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
            return make_error(Error::from_errno_with_context(errno, fmt::format("cannot create folder {}", path)));
        UniqueFd next(::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return make_error(Error::from_errno_with_context(errno, fmt::format("cannot open folder {}", path)));
        // Closes the level above. Folders made before a later failure remain.
        current = std::move(next);
    }
    return current;
}

ErrorOr<UniqueFd> create_file_in(int folder, const std::string& name) {
    UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) return make_error(Error::from_errno_with_context(errno, fmt::format("cannot create file {}", name)));
    return fd;
}

}  // namespace vantrel::zip
