// The mounted volumes of the file-tree root: the local file systems a user browses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "subsystems/tov/server/models/file_node.h"

namespace vantrel::tov {

// What the volume listing asks the system about a mount.
struct VolumeProbe {
    // Mounts below this folder count as the user's own (FUSE mounts and the like).
    std::filesystem::path home;
    // The total capacity in bytes; nothing when the file system cannot be asked.
    std::function<std::optional<std::uint64_t>(const std::string& mount_point)> capacity;
    // The label of the file system on the device major:minor, when it has one.
    std::function<std::optional<std::string>(unsigned major, unsigned minor)> label;
};

// statvfs for the capacity and /dev/disk/by-label for the labels; `home` from the XDG rules.
VolumeProbe system_volume_probe();

// One "folder" node per volume of the mount table `mountinfo`, in its order. A volume is a
// local file system (never a network, kernel or memory file system) mounted at "/" or below
// /media, /run/media, /mnt or the home folder (not in a hidden folder), whose capacity can be
// read. Its name is "<label> (<mount point>)", the label being the file system's own, else
// the mount point's last component ("File System" for "/"). A mount point listed twice gives
// one node, from its first report; a later report only updates the capacity.
// Network mounts are never asked for anything.
std::vector<FileNode> volume_nodes(std::string_view mountinfo, const VolumeProbe& probe);

// volume_nodes of /proc/self/mountinfo with the system probe; none when the table cannot be read.
std::vector<FileNode> mounted_volume_nodes();

}  // namespace vantrel::tov
