// Removing a file, a whole folder tree, a link (never what it points to), and a path that
// does not exist.
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/server/logic/path_removal.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace vantrel::tov::testing;

// Builds files, folders and links in a temporary folder, removes one of them with remove_path and
// checks both what is gone and what must remain. Something outside the removed path is kept in
// each successful case, so a removal that reached too far would show. The paths go through the
// same decoding as other requests, and an error names the decoded path.
class PathRemoval : public ::testing::Test {
protected:
    vantrel::testing::TempDir temp_{"tov-files"};
};

TEST_F(PathRemoval, RemovesAFile) {
    write_file(temp_ / "a file.txt", "x");
    write_file(temp_ / "neighbour.txt", "y");
    ASSERT_TRUE(remove_path({temp_.path().string() + "/a%20file.txt"}));
    EXPECT_FALSE(fs::exists(temp_ / "a file.txt"));
    EXPECT_TRUE(fs::exists(temp_ / "neighbour.txt"));
}

TEST_F(PathRemoval, RemovesAFolderWithEverythingInIt) {
    fs::create_directories(temp_ / "tree" / "a" / "b");
    write_file(temp_ / "tree" / "a" / "b" / "deep.txt", "x");
    write_file(temp_ / "tree" / ".hidden", "x");
    fs::create_directory(temp_ / "outside");
    write_file(temp_ / "outside" / "kept.txt", "x");
    // The link leads out of the tree, so a removal that followed it would delete kept.txt as well.
    fs::create_directory_symlink(temp_ / "outside", temp_ / "tree" / "link");

    ASSERT_TRUE(remove_path({(temp_ / "tree").string()}));
    EXPECT_FALSE(fs::exists(temp_ / "tree"));
    EXPECT_TRUE(fs::exists(temp_ / "outside" / "kept.txt"));  // links inside are not followed
}

TEST_F(PathRemoval, RemovesALinkAndNotWhatItPointsTo) {
    fs::create_directory(temp_ / "target");
    write_file(temp_ / "target" / "kept.txt", "x");
    fs::create_directory_symlink(temp_ / "target", temp_ / "folder-link");
    write_file(temp_ / "file.txt", "x");
    fs::create_symlink(temp_ / "file.txt", temp_ / "file-link");

    // With a trailing slash the system normally resolves a link to the folder behind it. The link
    // must still be what is removed, and the target's content must stay.
    ASSERT_TRUE(remove_path({(temp_ / "folder-link").string() + "/"}));
    ASSERT_TRUE(remove_path({(temp_ / "file-link").string()}));
    // symlink_status looks at the link itself. A plain exists follows it and would also say false
    // for a link that is still there but leads nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp_ / "folder-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp_ / "file-link")));
    EXPECT_TRUE(fs::exists(temp_ / "target" / "kept.txt"));
    EXPECT_TRUE(fs::exists(temp_ / "file.txt"));
}

TEST_F(PathRemoval, NamesTheDecodedPathThatDoesNotExist) {
    const auto removed = remove_path({temp_.path().string() + "/the%20path?x"});
    ASSERT_FALSE(removed);
    // The message holds a real blank for %20 and lacks the "?x", so it shows the path that was
    // looked up rather than the one sent.
    EXPECT_EQ(removed.error().message, "path does not exist: " + temp_.path().string() + "/the path");

    // A dangling link counts as missing: its target is looked at.
    fs::create_symlink(temp_ / "nowhere", temp_ / "dangling");
    // The link itself is there, but the existence check follows it to "nowhere", so the call fails
    // with the same message as for a missing path.
    const auto dangling = remove_path({(temp_ / "dangling").string()});
    ASSERT_FALSE(dangling);
    EXPECT_EQ(dangling.error().message, "path does not exist: " + (temp_ / "dangling").string());
}

}  // namespace
}  // namespace vantrel::tov
