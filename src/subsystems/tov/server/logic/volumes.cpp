/*
 * Turns the kernel's mount table into folder nodes for the disks a user would look for. Each mount
 * passes a filter on its file system and then one on its mount point, and only after that is the
 * probe asked for its capacity and label. The probe is a set of callables, so the listing itself
 * does not touch the system; the system version uses statvfs and the udev label links. A map from
 * mount point to node index folds repeated mounts into one node.
 */
#include "subsystems/tov/server/logic/volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "base/paths/xdg.h"
#include "base/text/hex.h"
#include "base/text/utf8.h"
#include "subsystems/tov/server/logic/file_nodes.h"
#include "subsystems/tov/server/logic/mount_table.h"

namespace vantrel::tov {

namespace {

namespace fs = std::filesystem;

// The separator test keeps siblings apart: "/mnt/usb" is under "/mnt", but "/mnt2" is not, and
// neither is "/mnt" itself.
bool under(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Where a user finds removable and added disks: the root, the media folders, /mnt, and
// mounts in the home folder that are not hidden.
bool is_browsable(const std::string& mount_point, const fs::path& home) {
    if (mount_point == "/") return true;
    for (std::string_view folder : {"/media", "/run/media", "/mnt"})
        if (under(mount_point, folder)) return true;
    // Trailing slashes must go, since `under` expects the separator right after the folder text;
    // with "/home/u/" no mount would match.
    std::string home_text = home.lexically_normal().string();
    while (home_text.size() > 1 && home_text.back() == '/') home_text.pop_back();
    if (home_text.empty() || home_text == "/" || !under(mount_point, home_text)) return false;
    // Only the part below the home folder is searched for hidden components. "/home/u/.cache/x"
    // leaves "/.cache/x" and is refused, while a dot folder in the path of the home folder itself
    // does no harm.
    const std::string_view rest = std::string_view(mount_point).substr(home_text.size());
    return rest.find("/.") == std::string_view::npos;
}

std::string volume_name(const MountEntry& mount, const VolumeProbe& probe) {
    // An unset label function, a missing label and an empty label all fall through to the mount
    // point's last component.
    if (probe.label)
        if (auto label = probe.label(mount.major, mount.minor); label && !label->empty()) return *label;
    std::string last = path_name(mount.mount_point);
    return last.empty() ? std::string("File System") : last;
}

// udev names the links with "\xHH" escapes for blanks and other unsafe bytes.
std::string unescape_udev(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // For "\x20" the digits 2 and 0 give 2 * 16 + 0 = 32, a blank. A cut-off or malformed
        // escape fails the test and is copied byte by byte.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && text::hex_digit_value(name[i + 2]) >= 0 &&
            text::hex_digit_value(name[i + 3]) >= 0) {
            out.push_back(static_cast<char>(text::hex_digit_value(name[i + 2]) * 16 + text::hex_digit_value(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    // Decoding waits until all bytes are joined, because one character can span several escapes:
    // "\xc3\xa9" is a single letter.
    return text::from_utf8_lossy(out);
}

std::optional<std::string> label_from_udev(unsigned major, unsigned minor) {
    std::error_code ec;
    fs::directory_iterator it("/dev/disk/by-label", ec);
    if (ec) return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        struct stat info {};
        // stat follows the link, so st_rdev is the number of the device node it points to; a
        // dangling link is skipped.
        if (::stat(it->path().c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) continue;
        if (::major(info.st_rdev) == major && ::minor(info.st_rdev) == minor)
            return unescape_udev(it->path().filename().string());
    }
    return std::nullopt;
}

std::optional<std::uint64_t> capacity_from_statvfs(const std::string& mount_point) {
    struct statvfs info {};
    if (::statvfs(mount_point.c_str(), &info) != 0) return std::nullopt;
    // f_blocks counts units of f_frsize, so 1000 blocks of 4096 bytes give 4096000. Both are
    // widened before multiplying to avoid a 32-bit overflow.
    return static_cast<std::uint64_t>(info.f_blocks) * static_cast<std::uint64_t>(info.f_frsize);
}

}  // namespace

VolumeProbe system_volume_probe() {
    return VolumeProbe{paths::home_dir(), capacity_from_statvfs, label_from_udev};
}

std::vector<FileNode> volume_nodes(std::string_view mountinfo, const VolumeProbe& probe) {
    std::vector<FileNode> nodes;
    std::unordered_map<std::string, std::size_t> seen;  // mount point -> index in `nodes`
    for (const MountEntry& mount : parse_mountinfo(mountinfo)) {
        // Both filters have to run before the capacity call, as statvfs on a network mount can
        // block while its server does not answer.
        if (is_network_mount(mount) || is_virtual_mount(mount)) continue;
        if (!is_browsable(mount.mount_point, probe.home)) continue;
        const auto capacity = probe.capacity ? probe.capacity(mount.mount_point) : std::nullopt;
        // The key is the raw mount point, not the lossy text shown to the user, so two paths that
        // differ only in invalid bytes stay separate volumes.
        if (const auto found = seen.find(mount.mount_point); found != seen.end()) {
            if (capacity) nodes[found->second].size = *capacity;
            continue;
        }
        // An unreadable mount is not entered in `seen`, so a later report of the same mount point
        // can still create the node.
        if (!capacity) continue;
        FileNode node;
        node.type = "folder";
        node.path = text::from_utf8_lossy(mount.mount_point);
        node.name = volume_name(mount, probe) + " (" + node.path + ")";
        node.leaf = false;
        node.size = *capacity;
        // The index is taken before the push and stays valid when the vector reallocates, which a
        // pointer to the node would not.
        seen.emplace(mount.mount_point, nodes.size());
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::vector<FileNode> mounted_volume_nodes() {
    std::ifstream file("/proc/self/mountinfo");
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return volume_nodes(text.str(), system_volume_probe());
}

}  // namespace vantrel::tov
