// The mount table as /proc/self/mountinfo gives it, and what kind of file system each
// mount is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::tov {

struct MountEntry {
    unsigned major = 0;  // device numbers of the mounted file system
    unsigned minor = 0;
    std::string mount_point;  // octal escapes (\040 and the like) already decoded
    std::string fs_type;      // "ext4", "nfs4", "fuse.sshfs", ...
    std::string source;       // "/dev/sda1", "server:/export", "//host/share", ...

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The mounts in the order of the text; lines that do not read as mountinfo lines are skipped.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// Mounts whose data lives on another machine (NFS, SMB, sshfs and the like, or a source
// that names a host). Nothing may be asked of them that could wait on the network.
bool is_network_mount(const MountEntry& mount);

// The kernel's own and memory-backed file systems (proc, sysfs, tmpfs, cgroup, autofs, ...).
bool is_virtual_mount(const MountEntry& mount);

}  // namespace vantrel::tov
