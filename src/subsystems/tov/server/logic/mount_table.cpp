#include "subsystems/tov/server/logic/mount_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace vantrel::tov {

namespace {

constexpr std::string_view kNetworkTypes[] = {
    "nfs",   "nfs4",  "cifs",   "smb3",  "smbfs", "ncpfs", "afs",       "9p",    "ceph",     "glusterfs",
    "lustre", "davfs", "coda",  "sshfs", "afpfs", "webdav", "ftpfs",    "curlftpfs", "pvfs2", "orangefs",
};

// Sub-types of FUSE mounts ("fuse.<name>") that reach another machine.
constexpr std::string_view kNetworkFuseTypes[] = {
    "sshfs",    "rclone",   "s3fs",  "gcsfuse",    "davfs2", "curlftpfs", "glusterfs",
    "ceph-fuse", "smbnetfs", "afpfs", "gvfsd-fuse", "goofys", "blobfuse",  "httpdirfs",
};

constexpr std::string_view kVirtualTypes[] = {
    "proc",      "sysfs",      "devtmpfs",  "devpts",  "tmpfs",  "ramfs",       "cgroup",
    "cgroup2",   "securityfs", "debugfs",   "tracefs", "configfs", "fusectl",   "mqueue",
    "hugetlbfs", "pstore",     "bpf",       "binfmt_misc", "autofs", "efivarfs", "nsfs",
    "rpc_pipefs", "selinuxfs", "nfsd",      "rootfs",  "fuse.lxcfs", "fuse.portal",
};

template <std::size_t N>
bool contains(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Undoes the kernel's escaping of blanks, tabs, line feeds and backslashes ("\040").
std::string unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) &&
            is_octal(field[i + 3])) {
            const int code = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(code));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::optional<unsigned> number(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
std::optional<MountEntry> parse_line(std::string_view line) {
    const auto fields = split_fields(line);
    if (fields.size() < 9) return std::nullopt;
    const auto separator = std::find(fields.begin() + 6, fields.end(), "-");
    if (separator == fields.end() || fields.end() - separator < 3) return std::nullopt;

    const std::string_view device = fields[2];
    const auto colon = device.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto major = number(device.substr(0, colon));
    const auto minor = number(device.substr(colon + 1));
    if (!major || !minor) return std::nullopt;

    MountEntry entry;
    entry.major = *major;
    entry.minor = *minor;
    entry.mount_point = unescape(fields[4]);
    entry.fs_type = unescape(separator[1]);
    entry.source = unescape(separator[2]);
    return entry;
}

}  // namespace

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    std::vector<MountEntry> entries;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (auto entry = parse_line(line)) entries.push_back(std::move(*entry));
    }
    return entries;
}

bool is_network_mount(const MountEntry& mount) {
    const std::string_view type = mount.fs_type;
    if (contains(kNetworkTypes, type)) return true;
    if (type.starts_with("fuse.") && contains(kNetworkFuseTypes, type.substr(5))) return true;
    // "server:/export" (NFS and sshfs) and "//server/share" (SMB).
    const std::string_view source = mount.source;
    return source.find(":/") != std::string_view::npos || source.starts_with("//");
}

bool is_virtual_mount(const MountEntry& mount) { return contains(kVirtualTypes, mount.fs_type); }

}  // namespace vantrel::tov
