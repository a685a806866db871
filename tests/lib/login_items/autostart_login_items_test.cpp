// Login items as autostart files in a temporary XDG_CONFIG_HOME: making, deleting, the legacy
// items, and the texts of every failure.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/paths/xdg.h"
#include "lib/login_items/autostart_login_items.h"
#include "lib/login_items/desktop_entry.h"
#include "lib/temp_home.h"
#include "support/file_contents.h"

namespace vantrel::login_items {
namespace {

using test_support::read_file;
using test_support::TempHome;
using test_support::write_file;

// The order of the members matters: the executable's path is built from the temporary home, and
// the items are then configured with that path. The folder name has a space in it, so the written
// entry needs quoting.
class AutostartItems : public ::testing::Test {
protected:
    // Enabling refuses a path that does not exist, so the file has to be there before a test turns
    // the item on.
    void SetUp() override {
        std::filesystem::create_directories(executable.parent_path());
        write_file(executable, "#!/bin/sh\n");
    }

    // Only works out the path. The folder does not exist until an enable or the test itself
    // creates it, which some tests depend on.
    std::filesystem::path autostart() const { return home.config() / "autostart"; }

    TempHome home;
    std::filesystem::path executable = home.root() / "Vantrel Apps" / "vantrel";
    AutostartLoginItems items{{.executable = executable}};
};

TEST_F(AutostartItems, EnablingWritesTheEntryUnderXdgConfigHome) {
    ASSERT_TRUE(items.configure_login_item(true));
    const auto file = autostart() / "vantrel.desktop";
    EXPECT_EQ(read_file(file), autostart_desktop_entry("vantrel", executable.string()));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may write, everyone
    // may read.
    EXPECT_EQ(info.st_mode & 0777, 0644U);
    // Enabling again rewrites the same item; nothing else lands in the folder.
    ASSERT_TRUE(items.configure_login_item(true));
    // Counting the folder's entries would also reveal a second item or a temporary file left
    // behind by the rewrite.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(autostart()), {}), 1);
}

TEST_F(AutostartItems, DisablingDeletesTheItemAndAnAbsentItemIsNoError) {
    ASSERT_TRUE(items.configure_login_item(true));
    ASSERT_TRUE(items.configure_login_item(false));
    EXPECT_FALSE(std::filesystem::exists(autostart() / "vantrel.desktop"));
    EXPECT_TRUE(items.configure_login_item(false));
    // Also when the autostart folder itself is missing.
    std::filesystem::remove_all(autostart());
    EXPECT_TRUE(items.configure_login_item(false));
}

// Goes through enabling, disabling and the legacy clean-up in turn, since each of them works in
// this shared folder and must touch just its own file names.
TEST_F(AutostartItems, OtherItemsInTheFolderAreLeftAlone) {
    std::filesystem::create_directories(autostart());
    write_file(autostart() / "other.desktop", "[Desktop Entry]\n");
    ASSERT_TRUE(items.configure_login_item(true));
    ASSERT_TRUE(items.configure_login_item(false));
    ASSERT_TRUE(items.disable_legacy_login_items());
    EXPECT_EQ(read_file(autostart() / "other.desktop"), "[Desktop Entry]\n");
}

TEST_F(AutostartItems, EnablingAMissingOrRelativeExecutableFails) {
    {
        // The path is absolute but nothing is there, so the existence check is the one that fails.
        const auto missing = home.root() / "gone" / "vantrel";
        AutostartLoginItems gone({.executable = missing});
        const auto result = gone.configure_login_item(true);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "could not enable OS startup: app path doesn't exist: " + missing.string());
    }
    {
        // This path leads to the file that SetUp wrote, so the executable does exist and the call
        // can fail only for being relative.
        const auto relative = std::filesystem::relative(executable, std::filesystem::current_path());
        AutostartLoginItems relative_items({.executable = relative});
        const auto result = relative_items.configure_login_item(true);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "could not enable OS startup: app path is not absolute: " + relative.string());
    }
    // Both checks come before any writing: a refused enable does not even create the folder.
    EXPECT_FALSE(std::filesystem::exists(autostart()));
}

TEST_F(AutostartItems, FolderFailuresCarryTheSystemsText) {
    // A file where the autostart folder should be.
    std::filesystem::create_directories(home.config());
    write_file(autostart(), "not a folder");
    const auto enabled = items.configure_login_item(true);
    ASSERT_FALSE(enabled);
    EXPECT_EQ(enabled.error().message, "could not enable OS startup: Not a directory (os error 20)");
    // Disabling accepts a missing item or folder, but not this. Error 20 says that a part of the
    // path is a plain file, and it is reported rather than taken as "already gone".
    const auto disabled = items.configure_login_item(false);
    ASSERT_FALSE(disabled);
    EXPECT_EQ(disabled.error().message, "could not disable OS startup: Not a directory (os error 20)");
}

// The file names are the legacy item names with ".desktop" added, and must match letter for letter
// or nothing would be deleted.
TEST_F(AutostartItems, LegacyItemsAreDeletedInOrderAndTheFirstFailureStops) {
    std::filesystem::create_directories(autostart());
    write_file(autostart() / "vantrel_environment_mananger.desktop", "[Desktop Entry]\n");
    write_file(autostart() / "mirandel_environment_mananger.desktop", "[Desktop Entry]\n");
    ASSERT_TRUE(items.disable_legacy_login_items());
    EXPECT_FALSE(std::filesystem::exists(autostart() / "vantrel_environment_mananger.desktop"));
    EXPECT_FALSE(std::filesystem::exists(autostart() / "mirandel_environment_mananger.desktop"));
    // Neither present: still no error.
    ASSERT_TRUE(items.disable_legacy_login_items());

    // A folder in place of the first legacy item cannot be deleted: the second is not tried.
    std::filesystem::create_directories(autostart() / "vantrel_environment_mananger.desktop" / "x");
    // A real second item is put in place so that its survival can prove where the run stopped.
    write_file(autostart() / "mirandel_environment_mananger.desktop", "[Desktop Entry]\n");
    const auto result = items.disable_legacy_login_items();
    ASSERT_FALSE(result);
    // The message names the item that failed and adds the system's text; error 21 comes from
    // trying to unlink a directory.
    EXPECT_EQ(result.error().message,
              "could not disable legacy OS startup vantrel_environment_mananger: Is a directory (os error 21)");
    // Still present, so the first failure ended the run before this item was reached.
    EXPECT_TRUE(std::filesystem::exists(autostart() / "mirandel_environment_mananger.desktop"));
}

// Leaves out the fixture so that the items are built without a configured executable. The entry
// must then describe the running test program, with its file name as the item's name.
TEST(AutostartItemsDefaults, UseTheRunningExecutableAndTheConfigFolderOfTheMoment) {
    const TempHome home;
    AutostartLoginItems items;
    EXPECT_EQ(items.folder(), home.config() / "autostart");
    ASSERT_TRUE(items.configure_login_item(true));
    const auto running = paths::current_executable();
    const auto file = home.config() / "autostart" / (running.filename().string() + ".desktop");
    EXPECT_EQ(read_file(file), autostart_desktop_entry(running.filename().string(), running.string()));
    // Deleting has to arrive at the same name as enabling did, or the entry would stay behind.
    ASSERT_TRUE(items.configure_login_item(false));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace vantrel::login_items
