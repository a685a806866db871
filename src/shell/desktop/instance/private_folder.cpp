/*
 * Chooses a folder for the program and makes sure that it is a real one, owned by the current user
 * and closed to others. Owner and mode are checked and changed through one open descriptor, so
 * these steps concern the same folder even if the path is replaced meanwhile.
 */
#include "shell/desktop/instance/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "base/fs/unique_fd.h"

namespace vantrel::shell::desktop {

ErrorOr<void> ensure_private_folder(const std::filesystem::path& folder) {
    // An existing entry is no failure here: it goes through the same checks as a new folder.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return make_error(Error::from_errno_with_context(errno, fmt::format("could not create {}", folder.string())));
    // O_NOFOLLOW refuses a symbolic link in the last component; O_DIRECTORY anything but a folder.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        // Kept before the messages are built, as formatting may change errno.
        const int err = errno;
        if (err == ELOOP || err == ENOTDIR)
            return make_error(fmt::format("{} is not a folder (a symbolic link or another kind of file)", folder.string()));
        return make_error(Error::from_errno_with_context(err, fmt::format("could not open {}", folder.string())));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return make_error(Error::from_errno_with_context(errno, fmt::format("could not inspect {}", folder.string())));
    if (st.st_uid != ::geteuid())
        return make_error(fmt::format("{} belongs to another user (uid {})", folder.string(), st.st_uid));
    // The mask covers the group and other bits: 0755 gives 055, so the mode is set to 0700, while
    // 0700 gives 0 and is left alone.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0)
        return make_error(Error::from_errno_with_context(errno, fmt::format("could not restrict {}", folder.string())));
    return {};
}

std::filesystem::path private_folder_path(std::string_view program, const char* xdg_runtime_dir,
                                          const std::filesystem::path& fallback_root) {
    if (xdg_runtime_dir != nullptr && *xdg_runtime_dir != '\0') {
        std::filesystem::path runtime(xdg_runtime_dir);
        // For "app", "/run/user/1000" gives "/run/user/1000/app"; a relative "run" falls through
        // to the fallback.
        if (runtime.is_absolute()) return runtime / program;
    }
    // The root may be shared, so the uid keeps the folders of different users apart.
    return fallback_root / fmt::format("{}-{}", program, ::getuid());
}

ErrorOr<std::filesystem::path> private_folder(std::string_view program) {
    // With an empty name, the path would be the runtime folder itself.
    if (program.empty()) return make_error("a private folder needs the program's name");
    auto folder = private_folder_path(program, std::getenv("XDG_RUNTIME_DIR"), "/tmp");
    TRY(ensure_private_folder(folder));
    return folder;
}

}  // namespace vantrel::shell::desktop
