// Removing a tree through file descriptors: everything in it goes, links themselves and never
// what they point to, and an entry spared at the top stays.
#include "base/fs/remove_tree.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/fs/unique_fd.h"
#include "support/temp_dir.h"

namespace vantrel::fs {
namespace {

namespace stdfs = std::filesystem;

void put(const stdfs::path& path) {
    // Opening an output stream does not create missing folders, so the parents come first.
    stdfs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::set<std::string> names_below(const stdfs::path& folder) {
    std::set<std::string> names;
    // The iterator does not follow links to folders by default, so such a link counts as one name
    // and nothing behind it is listed.
    for (const auto& entry : stdfs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

TEST(RemoveTree, RemovesLinksThemselvesAndSparesTheNamedEntry) {
    vantrel::testing::TempDir dir("remove-tree");
    const stdfs::path outside = dir / "outside";
    put(outside / "kept.txt");
    const stdfs::path tree = dir / "tree";
    put(tree / "a" / "b" / "c.txt");
    put(tree / "a" / "empty-file");
    stdfs::create_directories(tree / "a" / "empty-folder");
    // Removal that followed this link would delete kept.txt, which the check of the outside folder
    // would show.
    stdfs::create_directory_symlink(outside, tree / "a" / "to-folder");
    stdfs::create_symlink(outside / "kept.txt", tree / "to-file");
    // Points to nothing, so any step that looked through the link instead of at it would fail with
    // a missing file.
    stdfs::create_symlink(dir / "missing", tree / "dangling");
    put(tree / "spared" / "inside.txt");

    const UniqueFd folder(::open(tree.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    auto removed = remove_contents(folder.get(), "spared");
    ASSERT_TRUE(removed) << removed.error().message;
    // The spared entry keeps its contents as well as its name.
    EXPECT_EQ(names_below(tree), (std::set<std::string>{"spared", "spared/inside.txt"}));
    EXPECT_EQ(names_below(outside), std::set<std::string>{"kept.txt"});

    // Without the exemption the same name goes, inside.txt included, while the folder behind the
    // descriptor stays and is now empty.
    removed = remove_tree_at(folder.get(), "spared");
    ASSERT_TRUE(removed) << removed.error().message;
    EXPECT_TRUE(stdfs::is_empty(tree));
    // A name that is already gone is a failure, not a silent success.
    EXPECT_FALSE(remove_tree_at(folder.get(), "spared"));
}

}  // namespace
}  // namespace vantrel::fs
