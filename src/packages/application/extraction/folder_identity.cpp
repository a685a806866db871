#include "packages/application/extraction/folder_identity.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "base/fs/unique_fd.h"

namespace vantrel::packages::extraction {

std::string FolderIdentity::text() const {
    std::string out = std::to_string(device) + "-" + std::to_string(inode) + "-";
    out += birth ? std::to_string(birth->seconds) + "." + std::to_string(birth->nanoseconds) : "x";
    out += "-";
    out += generation ? std::to_string(*generation) : "x";
    return out;
}

std::optional<FolderIdentity> identify_folder(int at, const char* name) {
    // Every part is read of one open folder, so they are all of the same one. Reading the
    // generation needs a folder opened for reading; one that may not be read is still known by
    // what statx tells of it.
    const char* entry = *name == '\0' ? "." : name;
    UniqueFd folder(::openat(at, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) folder = UniqueFd(::openat(at, entry, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return std::nullopt;
    struct statx st {};
    if (::statx(folder.get(), "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0) return std::nullopt;
    if ((st.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO) || !S_ISDIR(st.stx_mode)) {
        errno = ENOTDIR;
        return std::nullopt;
    }
    FolderIdentity identity{.device = ::makedev(st.stx_dev_major, st.stx_dev_minor), .inode = st.stx_ino};
    if ((st.stx_mask & STATX_BTIME) != 0)
        identity.birth = FolderIdentity::Birth{st.stx_btime.tv_sec, st.stx_btime.tv_nsec};
    int generation = 0;
    if (::ioctl(folder.get(), FS_IOC_GETVERSION, &generation) == 0)
        identity.generation = static_cast<std::uint32_t>(generation);
    return identity;
}

bool is_held_folder(int at, const char* name, int held) {
    struct stat entry {};
    struct stat open {};
    return ::fstatat(at, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(held, &open) == 0 &&
           S_ISDIR(entry.st_mode) && entry.st_dev == open.st_dev && entry.st_ino == open.st_ino;
}

}  // namespace vantrel::packages::extraction
