// The volumes of the file-tree root: reading /proc/self/mountinfo, telling local disks from
// network and kernel file systems, and the node each volume gives.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "subsystems/tov/server/logic/mount_table.h"
#include "subsystems/tov/server/logic/volumes.h"

namespace vantrel::tov {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Mountinfo, ReadsEachMountWithOptionalFieldsAndEscapes) {
    // The lines carry one, two and no optional fields, so type and source must be found from the
    // lone "-" and not by a fixed position. The mount point is the fifth field; "/mnt1" before it
    // is the root within the file system and is dropped. Octal escapes are decoded: \040 is a
    // blank, \134 a backslash.
    const auto mounts = parse_mountinfo(
        "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
        "36 35 98:0 /mnt1 /mnt/My\\040Disk\\134x rw,noatime master:1 propagate_from:2 - ext3 /dev/root rw\n"
        "40 27 0:44 / /proc rw - proc proc rw\n"
        "41 27 0:45 / /net/share rw - nfs4 server:/export rw,vers=4.2\n");
    EXPECT_THAT(mounts, ElementsAre(MountEntry{254, 0, "/", "ext4", "/dev/vda"},
                                    MountEntry{98, 0, "/mnt/My Disk\\x", "ext3", "/dev/root"},
                                    MountEntry{0, 44, "/proc", "proc", "proc"},
                                    MountEntry{0, 45, "/net/share", "nfs4", "server:/export"}));
}

TEST(Mountinfo, SkipsLinesThatAreNotMounts) {
    // A bad line is passed over without ending the parse, so the good mount at the very end is
    // still found, even without a line feed.
    const auto mounts = parse_mountinfo(
        "\n"
        "garbage\n"
        "27 1 254:0 / / rw shared:1 ext4 /dev/vda rw\n"      // no separator
        "27 1 254 / / rw - ext4 /dev/vda rw\n"               // no minor number
        "27 1 254:0 / / rw -\n"                              // nothing after the separator
        "28 1 8:1 / /media/u/USB rw - vfat /dev/sdb1 rw");  // the last line has no line feed
    EXPECT_THAT(mounts, ElementsAre(MountEntry{8, 1, "/media/u/USB", "vfat", "/dev/sdb1"}));
}

// `network` and `kernel` are two separate answers; a local disk is a mount for which both are
// false.
struct KindCase {
    MountEntry mount;
    bool network;
    bool kernel;
};

class MountKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(MountKinds, AreToldApart) {
    const auto& c = GetParam();
    EXPECT_EQ(is_network_mount(c.mount), c.network) << c.mount.fs_type << " " << c.mount.source;
    EXPECT_EQ(is_virtual_mount(c.mount), c.kernel) << c.mount.fs_type;
}

// A major number of 0 does not decide: overlay and fuseblk have it and count as local. An unknown
// fuse type is judged by its source, where "host:/path" names a remote host. 9p is network by its
// type alone, as "drvfs" looks like no host.
INSTANTIATE_TEST_SUITE_P(
    Table, MountKinds,
    ::testing::Values(KindCase{{8, 1, "/", "ext4", "/dev/sda1"}, false, false},
                      KindCase{{0, 30, "/", "overlay", "overlay"}, false, false},
                      KindCase{{0, 31, "/media/u/k", "fuseblk", "/dev/sdc1"}, false, false},
                      KindCase{{0, 32, "/mnt/nfs", "nfs", "host:/export"}, true, false},
                      KindCase{{0, 33, "/mnt/smb", "cifs", "//host/share"}, true, false},
                      KindCase{{0, 34, "/home/u/remote", "fuse.sshfs", "u@host:"}, true, false},
                      KindCase{{0, 35, "/mnt/x", "fuse.unknown", "host:/path"}, true, false},
                      KindCase{{0, 36, "/mnt/x", "9p", "drvfs"}, true, false},
                      KindCase{{0, 37, "/proc", "proc", "proc"}, false, true},
                      KindCase{{0, 38, "/run", "tmpfs", "tmpfs"}, false, true},
                      KindCase{{0, 39, "/mnt/auto", "autofs", "systemd-1"}, false, true}));

// A probe that answers from tables and notes every mount point it was asked about.
struct FakeProbe {
    std::map<std::string, std::uint64_t> capacities;
    std::map<std::pair<unsigned, unsigned>, std::string> labels;
    std::vector<std::string> asked;

    // The functions returned hold a pointer to this object, so it must outlive the probe. Only
    // capacity questions are noted in `asked`; label lookups are not.
    VolumeProbe probe(std::string home = "/home/u") {
        return VolumeProbe{
            home,
            [this](const std::string& mount_point) -> std::optional<std::uint64_t> {
                asked.push_back(mount_point);
                const auto found = capacities.find(mount_point);
                // No entry means the capacity cannot be read, which differs from an entry of 0.
                if (found == capacities.end()) return std::nullopt;
                return found->second;
            },
            [this](unsigned major, unsigned minor) -> std::optional<std::string> {
                const auto found = labels.find({major, minor});
                if (found == labels.end()) return std::nullopt;
                return found->second;
            }};
    }
};

TEST(VolumeNodes, ListLocalBrowsableVolumesInTableOrder) {
    FakeProbe fake;
    // A capacity of 0 is a readable one, so /mnt/data gets a node, while /media/u/Gone has no
    // entry and gets none.
    fake.capacities = {{"/", 500'000'000'000}, {"/media/u/Backup", 2'000'000'000'000}, {"/mnt/data", 0},
                       {"/home/u/fuse", 7}};
    // Labels are looked up by device number: 8:17 is the one of /media/u/Backup in the table
    // below.
    fake.labels = {{{8, 17}, "My Backup"}};
    const auto nodes = volume_nodes(
        "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "30 27 0:5 / /proc rw - proc proc rw\n"
        "31 27 0:6 / /run rw - tmpfs tmpfs rw\n"
        "32 27 8:2 / /boot rw - ext4 /dev/sda2 rw\n"                 // not where users look
        "33 27 8:17 / /media/u/Backup rw - exfat /dev/sdb1 rw\n"
        "34 27 8:33 / /mnt/data rw - xfs /dev/sdc1 rw\n"
        "35 27 0:40 / /home/u/fuse rw - fuse.encfs encfs rw\n"
        "36 27 0:41 / /home/u/.cache/x rw - ext4 /dev/sdd1 rw\n"     // hidden under home
        "37 27 8:49 / /media/u/Gone rw - ext4 /dev/sde1 rw\n",       // capacity unreadable
        fake.probe());

    // The volumes left are /, /media/u/Backup, /mnt/data and /home/u/fuse, in table order. ASSERT
    // stops here on a wrong count, before the indexing below.
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].path, "/");
    EXPECT_EQ(nodes[0].name, "File System (/)");
    EXPECT_EQ(nodes[0].size, 500'000'000'000u);
    EXPECT_EQ(nodes[1].name, "My Backup (/media/u/Backup)");  // the file system's own label
    EXPECT_EQ(nodes[1].size, 2'000'000'000'000u);
    EXPECT_EQ(nodes[2].name, "data (/mnt/data)");             // else the mount point's name
    EXPECT_EQ(nodes[2].size, 0u);
    EXPECT_EQ(nodes[3].name, "fuse (/home/u/fuse)");
    // A volume is a folder that can be opened further: its children are not loaded with it, and it
    // carries no time or extension.
    for (const FileNode& node : nodes) {
        EXPECT_EQ(node.type, "folder");
        EXPECT_FALSE(node.leaf);
        EXPECT_THAT(node.child_nodes, IsEmpty());
        EXPECT_EQ(node.modification, 0u);
        EXPECT_EQ(node.extension, "");
    }
}

TEST(VolumeNodes, NeverAskNetworkOrKernelFileSystems) {
    FakeProbe fake;
    // Each mount has a capacity here, so one that is wrongly asked would give a node and show up
    // in the count as well.
    fake.capacities = {{"/", 1}, {"/mnt/nfs", 2}, {"/media/u/smb", 3}, {"/home/u/ssh", 4}, {"/mnt/auto", 5}};
    const auto nodes = volume_nodes(
        "27 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 27 0:50 / /mnt/nfs rw - nfs4 host:/export rw\n"
        "41 27 0:51 / /media/u/smb rw - cifs //host/share rw\n"
        "42 27 0:52 / /home/u/ssh rw - fuse.sshfs u@host:/ rw\n"
        "43 27 0:53 / /mnt/auto rw - autofs systemd-1 rw\n",
        fake.probe());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].path, "/");
    // The network and kernel mounts must be ruled out before the probe is called, not after:
    // asking a remote file system for its capacity can block while its server does not answer.
    EXPECT_THAT(fake.asked, ElementsAre("/"));
}

// Three devices report the same mount point. The first one creates the node and fixes its name;
// later ones change only the size, and only if they have one.
TEST(VolumeNodes, AMountPointListedTwiceGivesOneNodeWithTheLaterCapacity) {
    FakeProbe fake;
    fake.labels = {{{8, 17}, "First"}, {{8, 18}, "Second"}};
    fake.capacities = {{"/media/u/stick", 100}};
    auto probe = fake.probe();
    // The later report's capacity replaces the first one's, when it can be read.
    auto capacity_calls = 0;
    // Replaces the table lookup, which gives the same answer for the same path each time. The
    // calls return 100, 250 and nothing, so the size goes from 100 to 250 and the unreadable third
    // leaves it there.
    probe.capacity = [&](const std::string&) -> std::optional<std::uint64_t> {
        ++capacity_calls;
        if (capacity_calls == 1) return 100;
        if (capacity_calls == 2) return 250;
        return std::nullopt;
    };
    const auto nodes = volume_nodes(
        "50 27 8:17 / /media/u/stick rw - vfat /dev/sdb1 rw\n"
        "51 50 8:18 / /media/u/stick rw - ext4 /dev/sdb2 rw\n"
        "52 51 8:19 / /media/u/stick rw - ext4 /dev/sdb3 rw\n",
        probe);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].name, "First (/media/u/stick)");
    EXPECT_EQ(nodes[0].size, 250u);
    // Every report is asked, also after the node exists.
    EXPECT_EQ(capacity_calls, 3);
}

// Runs on the machine's real mount table, so it checks only what holds for any local root disk and
// skips elsewhere.
TEST(VolumeNodes, TheRunningSystemListsItsRootVolume) {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream table;
    table << file.rdbuf();
    std::optional<MountEntry> root_mount;
    for (const MountEntry& mount : parse_mountinfo(table.str()))
        if (mount.mount_point == "/") root_mount = mount;
    if (!root_mount || is_network_mount(*root_mount) || is_virtual_mount(*root_mount))
        GTEST_SKIP() << "the root of this machine is no local disk";

    const auto nodes = mounted_volume_nodes();
    // The root is searched for instead of taken as the first node, since the real table may list
    // another volume before it.
    const auto root = std::find_if(nodes.begin(), nodes.end(), [](const FileNode& n) { return n.path == "/"; });
    ASSERT_NE(root, nodes.end());
    // Only the end of the name is fixed; the part before it depends on whether the root disk has a
    // label.
    EXPECT_TRUE(root->name.ends_with(" (/)")) << root->name;
    EXPECT_GT(root->size, 0u);
}

}  // namespace
}  // namespace vantrel::tov
