// Making, renaming and removing folders through the command table: their replies, the
// system's failures in their texts, and the folders that are never removed.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/temp_home.h"
#include "sdk/fs/file_commands_fixture.h"
#include "sdk/fs/folder_removal.h"
#include "support/file_contents.h"

namespace vantrel::sdk::fs {
namespace {

using FolderCommands = FileCommands;

TEST_F(FolderCommands, MkdirMakesEveryMissingFolderAndAcceptsAnExistingOne) {
    EXPECT_EQ(value("application_fs_mkdir", R"({"path":"a/b/c"})"),
              (Json{{"created", true}, {"path", root_text + "/a/b/c"}}));
    for (const char* folder : {"a", "a/b", "a/b/c"}) EXPECT_EQ(mode_of(root / folder), 0755u) << folder;
    EXPECT_EQ(value("application_fs_mkdir", R"(["a/b"])"), (Json{{"created", true}, {"path", root_text + "/a/b"}}));

    root.write("file.txt", "kept");
    struct Case {
        const char* path;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{{"file.txt", "File exists (os error 17)"},
                                           {"file.txt/sub", "Not a directory (os error 20)"}}) {
        EXPECT_EQ(refusal("application_fs_mkdir", path_request(c.path)),
                  "could not create directory " + root_text + "/" + c.path + ": " + c.error);
    }
    EXPECT_EQ(test_support::read_file(root / "file.txt"), "kept");
}

TEST_F(FolderCommands, RenameReadsBothPathsAndMovesInOneStep) {
    EXPECT_EQ(call("application_fs_rename", R"({"applicationId":"app.one","request":{"from":"a"}})").refusal,
              "invalid args `request` for command `application_fs_rename`: missing field `to` at line 1 column 49");
    EXPECT_EQ(call("application_fs_rename", R"({"applicationId":"app.none","request":["a","b"]})").refusal,
              "application app.none does not have permission fs:readWrite");
    EXPECT_EQ(refusal("application_fs_rename", R"({"from":" ","to":"$VANTREL_NO_SUCH_VARIABLE_X"})"),
              "path cannot be empty");

    root.write("old.txt", "new content");
    root.write("target.txt", "replaced");
    EXPECT_EQ(value("application_fs_rename", R"(["old.txt","target.txt"])"),
              (Json{{"from", root_text + "/old.txt"}, {"renamed", true}, {"to", root_text + "/target.txt"}}));
    EXPECT_FALSE(stdfs::exists(root / "old.txt"));
    EXPECT_EQ(test_support::read_file(root / "target.txt"), "new content");

    // A relative "to" lands in the root folder even when "from" is absolute.
    const vantrel::testing::TempDir elsewhere{"sdk-fs-elsewhere"};
    elsewhere.write("moved.txt", "m");
    EXPECT_EQ(value("application_fs_rename", Json{{"from", (elsewhere / "moved.txt").string()}, {"to", "here.txt"}}.dump()),
              (Json{{"from", (elsewhere / "moved.txt").string()}, {"renamed", true}, {"to", root_text + "/here.txt"}}));
    EXPECT_EQ(test_support::read_file(root / "here.txt"), "m");

    stdfs::create_directories(root / "full/inner");
    stdfs::create_directory(root / "empty");
    struct Case {
        const char* from;
        const char* to;
        std::string error;
    };
    const std::vector<Case> failures = {
        {"here.txt", "missing/here.txt", "No such file or directory (os error 2)"},
        {"nothing", "else", "No such file or directory (os error 2)"},
        {"here.txt", "full", "Is a directory (os error 21)"},
        {"full", "here.txt", "Not a directory (os error 20)"},
        {"empty", "full", "Directory not empty (os error 39)"},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(refusal("application_fs_rename", Json{{"from", c.from}, {"to", c.to}}.dump()),
                  "could not rename " + root_text + "/" + c.from + " to " + root_text + "/" + c.to + ": " + c.error);
    }
    EXPECT_EQ(test_support::read_file(root / "here.txt"), "m");
    EXPECT_TRUE(stdfs::is_directory(root / "full/inner"));

    // A folder may replace an empty folder.
    EXPECT_TRUE(request("application_fs_rename", R"(["full","empty"])").value);
    EXPECT_TRUE(stdfs::is_directory(root / "empty/inner"));
}

TEST_F(FolderCommands, RemoveDirRemovesTheTreeButNeverFollowsALink) {
    const vantrel::testing::TempDir outside{"sdk-fs-outside"};
    outside.write("keep.txt", "kept");
    root.write("tree/a/b/file.txt", "x");
    stdfs::create_directory_symlink(outside.path(), root / "tree/a/link-out");
    EXPECT_EQ(value("application_fs_remove_dir", R"({"path":"tree"})"),
              (Json{{"path", root_text + "/tree"}, {"removed", true}}));
    EXPECT_FALSE(stdfs::exists(root / "tree"));
    EXPECT_EQ(test_support::read_file(outside / "keep.txt"), "kept");

    // A link at the path is removed alone.
    stdfs::create_directory_symlink(outside.path(), root / "to-outside");
    EXPECT_EQ(value("application_fs_remove_dir", R"(["to-outside"])"),
              (Json{{"path", root_text + "/to-outside"}, {"removed", true}}));
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(root / "to-outside")));
    EXPECT_EQ(test_support::read_file(outside / "keep.txt"), "kept");

    root.write("file.txt", "kept");
    for (const auto& [path, error] : std::vector<std::pair<std::string, std::string>>{
             {"file.txt", "Not a directory (os error 20)"}, {"missing", "No such file or directory (os error 2)"}}) {
        EXPECT_EQ(refusal("application_fs_remove_dir", path_request(path)),
                  "could not remove directory " + root_text + "/" + path + ": " + error);
    }
    EXPECT_EQ(test_support::read_file(root / "file.txt"), "kept");
}

// Only the home folder is removed for real here, should the refusal fail; the root folder's
// spellings are checked without a removal.
TEST_F(FolderCommands, RemoveDirRefusesTheHomeFolderUnderAnySpelling) {
    const test_support::TempHome home;
    const std::string home_text = (home.root() / "home").string();
    stdfs::create_directories(home_text + "/Documents");
    stdfs::create_directory_symlink(home_text, root / "home-link");

    for (const std::string& path : {std::string("~"), std::string("~/"), std::string("$HOME"), home_text + "/.",
                                    home_text + "/Documents/..", (root / "home-link/").string()}) {
        const auto reply = request("application_fs_remove_dir", path_request(path));
        ASSERT_TRUE(reply.refusal) << path;
        EXPECT_TRUE(reply.refusal->starts_with("could not remove directory ")) << *reply.refusal;
        EXPECT_TRUE(reply.refusal->ends_with(": refusing to remove the root folder or the home folder"))
            << *reply.refusal;
        ASSERT_TRUE(stdfs::is_directory(home_text + "/Documents")) << path;
    }
    // A link to the home folder is only a link: it goes, the home folder stays.
    EXPECT_EQ(value("application_fs_remove_dir", R"({"path":"home-link"})"),
              (Json{{"path", root_text + "/home-link"}, {"removed", true}}));
    EXPECT_TRUE(stdfs::is_directory(home_text + "/Documents"));

    // A path whose variable was unset comes out as "/"; these name it too.
    for (const char* path : {"/", "//", "/.", "/tmp/..", "/proc/self/root"})
        EXPECT_TRUE(is_protected_folder(path)) << path;
    for (const std::string& path : {root_text, home_text + "/Documents", home.root().string()})
        EXPECT_FALSE(is_protected_folder(path)) << path;
}

}  // namespace
}  // namespace vantrel::sdk::fs
