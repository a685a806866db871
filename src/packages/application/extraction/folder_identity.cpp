/*
 * Builds a FolderIdentity from an open descriptor, writes it out as text, and compares a directory
 * entry with a held folder. Type, device and inode are required for an identity, while a birth
 * time or generation that cannot be had is left empty instead of failing the call.
 */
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
    // Device 2049, inode 131, birth 1700 s and 5 ns, no generation give "2049-131-1700.5-x". The
    // nanoseconds are not padded, so ".5" is five nanoseconds and not half a second.
    std::string out = std::to_string(device) + "-" + std::to_string(inode) + "-";
    out += birth ? std::to_string(birth->seconds) + "." + std::to_string(birth->nanoseconds) : "x";
    out += "-";
    out += generation ? std::to_string(*generation) : "x";
    return out;
}

namespace {

// The inode generation of the folder open at `folder`. The request needs a folder opened for
// reading: an O_PATH one is opened so, through itself; one that may not be read has none.
std::optional<std::uint32_t> generation_of(int folder) {
    int generation = 0;
    if (::ioctl(folder, FS_IOC_GETVERSION, &generation) == 0) return static_cast<std::uint32_t>(generation);
    // EBADF is what ioctl answers for an O_PATH descriptor, the one case where opening the folder
    // again for reading can help.
    if (errno != EBADF) return std::nullopt;
    const UniqueFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable || ::ioctl(readable.get(), FS_IOC_GETVERSION, &generation) != 0) return std::nullopt;
    return static_cast<std::uint32_t>(generation);
}

}  // namespace

std::optional<FolderIdentity> identify_folder(int folder) {
    struct statx st {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0) return std::nullopt;
    // statx can succeed without filling every field asked for, so the mask is tested before the
    // fields are used. errno is set by hand because a successful call leaves no reason in it.
    if ((st.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO) || !S_ISDIR(st.stx_mode)) {
        errno = ENOTDIR;
        return std::nullopt;
    }
    FolderIdentity identity{.device = ::makedev(st.stx_dev_major, st.stx_dev_minor), .inode = st.stx_ino};
    if ((st.stx_mask & STATX_BTIME) != 0)
        identity.birth = FolderIdentity::Birth{st.stx_btime.tv_sec, st.stx_btime.tv_nsec};
    identity.generation = generation_of(folder);
    return identity;
}

bool is_held_folder(int at, const char* name, int held) {
    struct stat entry {};
    struct stat open {};
    // Links are not followed, so a symbolic link that leads to the held folder gives false.
    return ::fstatat(at, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(held, &open) == 0 &&
           S_ISDIR(entry.st_mode) && entry.st_dev == open.st_dev && entry.st_ino == open.st_ino;
}

}  // namespace vantrel::packages::extraction
