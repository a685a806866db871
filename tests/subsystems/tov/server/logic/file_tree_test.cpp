// One level of the file tree: the root (the user's main folders, then the volumes), a
// folder's entries with the values of each node, and "file", which opens the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "subsystems/tov/server/logic/file_tree.h"
#include "subsystems/tov/server/logic/volumes.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace vantrel::tov::testing;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Lists single levels of the tree with list_tree_nodes and compares the nodes with files laid out
// in a temporary folder. FileTreeRoot points HOME and XDG_CONFIG_HOME into that folder, so the
// root's main folders do not depend on the user running the tests. The volumes do depend on the
// machine, so the root tests ask mounted_volume_nodes for them instead of expecting fixed ones.
// FileTreeFolder lists paths by kind, and its last test uses the fake opener's log to see what the
// kind "file" opened.
std::vector<std::string> paths_of(const std::vector<FileNode>& nodes) {
    std::vector<std::string> paths;
    for (const FileNode& node : nodes) paths.push_back(node.path);
    return paths;
}

// Sets the access and modification times alike, and on a link changes the link itself rather than
// its target. A failed ASSERT leaves only this helper; the calling test goes on.
void set_mtime(const fs::path& path, time_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

class FileTreeRoot : public ::testing::Test {
protected:
    // The members are ready when this body runs, so temp_ can be used. The config folder is
    // deliberately left uncreated: without a user-dirs file the default folder names apply.
    FileTreeRoot() { fs::create_directories(home()); }
    fs::path home() const { return temp_ / "home"; }

    // Must stay ahead of the two environment members, which build their values from it. They are
    // also destroyed first, while the folder still exists.
    vantrel::testing::TempDir temp_{"tov-files"};
    test_support::ScopedEnv home_env_{"HOME", (temp_ / "home").string()};
    test_support::ScopedEnv config_env_{"XDG_CONFIG_HOME", (temp_ / "config").string()};
};

TEST_F(FileTreeRoot, ListsTheMainFoldersInOrderThenTheVolumes) {
    // Created in another order than the one expected below, so the listing cannot pass by
    // following the file system. Music is no main folder of the tree and must not appear.
    for (const char* name : {"Desktop", "Downloads", "Documents", "Pictures", "Music"})
        fs::create_directory(home() / name);

    const auto nodes = list_tree_nodes({.kind = "root"});
    const auto volumes = mounted_volume_nodes();
    // The volumes follow directly after the four folders; with two volumes mounted, for example,
    // there are six nodes.
    ASSERT_EQ(nodes.size(), 4 + volumes.size());
    const std::vector<std::string> names{"Pictures", "Documents", "Downloads", "Desktop"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(nodes[i].name, names[i]);
        EXPECT_EQ(nodes[i].path, (home() / names[i]).string());
        EXPECT_EQ(nodes[i].type, "folder");
        EXPECT_FALSE(nodes[i].leaf);
    }
    EXPECT_EQ(std::vector<FileNode>(nodes.begin() + 4, nodes.end()), volumes);
}

TEST_F(FileTreeRoot, FollowsTheUserDirsFileAndLeavesOutMissingFolders) {
    fs::create_directories(temp_ / "config");
    write_file(temp_ / "config" / "user-dirs.dirs",
               "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // Of the two folders the file names, only Bilder is created, so the desktop is left out.
    // Documents and Downloads are not named there and keep their default names, but only Documents
    // exists. That leaves two nodes ahead of the volumes.
    fs::create_directory(home() / "Bilder");
    fs::create_directory(home() / "Pictures");  // not the user's pictures folder any more
    fs::create_directory(home() / "Documents");

    const auto nodes = list_tree_nodes({.kind = "root"});
    const auto volumes = mounted_volume_nodes();
    ASSERT_EQ(nodes.size(), 2 + volumes.size());
    EXPECT_EQ(nodes[0].path, (home() / "Bilder").string());
    EXPECT_EQ(nodes[1].path, (home() / "Documents").string());
}

class FileTreeFolder : public ::testing::Test {
protected:
    std::vector<FileNode> list(const std::string& path, const std::string& kind = "folder") {
        return list_tree_nodes({.kind = kind, .path = path});
    }
    vantrel::testing::TempDir temp_{"tov-files"};
};

TEST_F(FileTreeFolder, GivesEveryEntryInFileSystemOrderWithItsValues) {
    const fs::path dir = temp_.path();
    // The length of each content is the size expected in the table below: "12345" gives 5, the
    // empty README 0.
    write_file(dir / "archive.tar.gz", "12345");
    write_file(dir / ".hidden", "h");
    write_file(dir / "README", "");
    write_file(dir / "file.", "xy");
    write_file(dir / "caf\xC3\xA9.txt", "abc");
    fs::create_directory(dir / "photos.2024");
    fs::create_directory(dir / "target");
    fs::create_directory_symlink(dir / "target", dir / "link-to-folder");
    fs::create_symlink(dir / "archive.tar.gz", dir / "link.to-file");
    // Opening a pipe for reading can block until a writer comes, so a listing that opened its
    // entries could hang here.
    ASSERT_EQ(::mkfifo((dir / "pipe.fifo").c_str(), 0600), 0);
    // 1'700'000'000 seconds and 123'999'999 nanoseconds make 1'700'000'000'123 milliseconds;
    // rounding would give 124 at the end.
    set_mtime(dir / "archive.tar.gz", 1'700'000'000, 123'999'999);
    set_mtime(dir / "photos.2024", 1'600'000'000, 0);

    struct Expected {
        std::string type;
        std::string extension;
        std::uint64_t size;
    };
    // The extension is what follows the last dot of a file's name. A name whose only dot is its
    // first or last character has none, and neither does a folder, so photos.2024 gives an empty
    // one.
    const std::map<std::string, Expected> expected{
        {"archive.tar.gz", {"file", "gz", 5}},  {".hidden", {"file", "", 1}},
        {"README", {"file", "", 0}},            {"file.", {"file", "", 2}},
        {"caf\xC3\xA9.txt", {"file", "txt", 3}}, {"photos.2024", {"folder", "", 0}},
        {"target", {"folder", "", 0}},          {"link-to-folder", {"folder", "", 0}},
        {"link.to-file", {"file", "to-file", 5}},  // the target's size, the link's own name
        {"pipe.fifo", {"file", "fifo", 0}},     // not a regular file: no size
    };

    const auto nodes = list(dir.string());
    std::vector<std::string> names;
    for (const FileNode& node : nodes) names.push_back(node.name);
    // Both sides walk the same unchanged folder, so its order serves as the expected one, whatever
    // it is on this file system.
    EXPECT_THAT(names, ElementsAreArray(names_in(dir)));  // unsorted: as the folder gives them
    ASSERT_EQ(nodes.size(), expected.size());
    for (const FileNode& node : nodes) {
        SCOPED_TRACE(node.name);
        const auto want = expected.find(node.name);
        ASSERT_NE(want, expected.end());
        EXPECT_EQ(node.path, (dir / node.name).string());
        EXPECT_EQ(node.type, want->second.type);
        EXPECT_EQ(node.leaf, want->second.type == "file");
        EXPECT_EQ(node.extension, want->second.extension);
        EXPECT_EQ(node.size, want->second.size);
        EXPECT_THAT(node.child_nodes, IsEmpty());
    }
    // The order is not fixed, so nodes are looked up by name. The name must be in the list, as the
    // result is dereferenced directly.
    const auto node = [&](const std::string& name) {
        return *std::find_if(nodes.begin(), nodes.end(), [&](const FileNode& n) { return n.name == name; });
    };
    // Whole milliseconds, the rest dropped; a link carries its target's time.
    EXPECT_EQ(node("archive.tar.gz").modification, 1'700'000'000'123u);
    EXPECT_EQ(node("link.to-file").modification, 1'700'000'000'123u);
    EXPECT_EQ(node("photos.2024").modification, 1'600'000'000'000u);
}

TEST_F(FileTreeFolder, LeavesOutEntriesWhoseMetadataCannotBeRead) {
    write_file(temp_ / "kept", "");
    // The values of a link come from its target, so a link to nothing has none to give and is
    // dropped without spoiling the rest of the list.
    fs::create_symlink(temp_ / "nowhere", temp_ / "dangling");
    set_mtime(temp_ / "kept", -5, 0);  // before 1970
    const auto nodes = list(temp_.path().string());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].name, "kept");
    // The time of -5 seconds is given as 0, not as a negative or wrapped number.
    EXPECT_EQ(nodes[0].modification, 0u);
}

TEST_F(FileTreeFolder, DecodesThePath) {
    fs::create_directory(temp_ / "with space");
    write_file(temp_ / "with space" / "a", "");
    // The part from "?" on is cut from the path; it does not ask for a sort order.
    const auto nodes = list(temp_.path().string() + "/with%20space?sort=name");
    EXPECT_THAT(paths_of(nodes), ElementsAre((temp_ / "with space" / "a").string()));
}

TEST_F(FileTreeFolder, GivesNothingForWhatIsNoReadableFolder) {
    write_file(temp_ / "plain", "x");
    EXPECT_THAT(list((temp_ / "missing").string()), IsEmpty());
    EXPECT_THAT(list((temp_ / "plain").string()), IsEmpty());
    EXPECT_THAT(list(""), IsEmpty());
    // The kind is matched exactly.
    EXPECT_THAT(list(temp_.path().string(), "Folder"), IsEmpty());
    EXPECT_THAT(list(temp_.path().string(), "dir"), IsEmpty());

    // Root passes permission checks, so the locked folder would be listed. The skip stands here so
    // that the checks above still run for root.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    fs::create_directory(temp_ / "locked");
    write_file(temp_ / "locked" / "secret", "x");
    fs::permissions(temp_ / "locked", fs::perms::none);
    EXPECT_THAT(list((temp_ / "locked").string()), IsEmpty());
    // Given back so that the file inside can be deleted when the temporary folder is cleaned up.
    fs::permissions(temp_ / "locked", fs::perms::owner_all);
}

TEST_F(FileTreeFolder, FileOpensTheFileItselfAndGivesNothing) {
    SKIP_WITHOUT_FAKE_OPENER();
    FakeOpener opener(temp_ / "opened.log");
    write_file(temp_ / "doc.txt", "x");
    // %2E decodes to the dot. The log must name the document itself, not the folder that holds it.
    EXPECT_THAT(list((temp_ / "doc%2Etxt").string(), "file"), IsEmpty());
    EXPECT_THAT(opener.targets(), ElementsAre((temp_ / "doc.txt").string()));

    // A failing opener changes nothing in the reply.
    test_support::ScopedEnv failing("FAKE_OPENER_EXIT", "4");
    EXPECT_THAT(list((temp_ / "doc.txt").string(), "file"), IsEmpty());
    test_support::ScopedEnv missing("VANTREL_OPENER", (temp_ / "no-such-opener").string());
    EXPECT_THAT(list((temp_ / "doc.txt").string(), "file"), IsEmpty());
    // The first run and the one that exited with 4 each logged a target; the opener that does not
    // exist could not start and logged nothing.
    EXPECT_EQ(opener.targets().size(), 2u);
}

}  // namespace
}  // namespace vantrel::tov
