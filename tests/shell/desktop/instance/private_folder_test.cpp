/*
 * Checks the folder that holds the program's private files: where it lies, and that it is made or
 * tightened to owner-only access. Anything at that path that is a link, a plain file or another
 * user's folder has to be refused and left as it was. The tests work on real folders below a
 * temporary root and read the modes back.
 */
#include "shell/desktop/instance/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace vantrel::shell::desktop {
namespace {

namespace fs = std::filesystem;

class PrivateFolderTest : public ::testing::Test {
protected:
    // lstat looks at a link itself and not at its target. The mask 07777 keeps the setuid, setgid
    // and sticky bits, so a stray one would also fail the comparison with 0700.
    static mode_t mode_of(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    vantrel::testing::TempDir root_{"vantrel-private-folder"};
};

TEST_F(PrivateFolderTest, CreatesAMissingFolderWithOwnerOnlyAccess) {
    const auto folder = root_ / "vantrel";
    const mode_t old_mask = ::umask(0);  // the folder must not depend on a lenient umask
    // The umask belongs to the whole process, so it is put back right after this call, before an
    // assertion can leave the test.
    auto made = ensure_private_folder(folder);
    ::umask(old_mask);
    ASSERT_TRUE(made) << made.error().chain();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
}

TEST_F(PrivateFolderTest, TightensAnExistingFolderOfOursAndKeepsItsContents) {
    const auto folder = root_ / "vantrel";
    // The umask narrows the mode of a new folder, so the chmod that follows is needed to get
    // exactly 0777.
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0777);
    test_support::write_file(folder / "kept", "x");
    ASSERT_TRUE(ensure_private_folder(folder));
    EXPECT_EQ(mode_of(folder), 0700u);
    // The file survives only if the folder was changed in place and not made anew.
    EXPECT_TRUE(fs::exists(folder / "kept"));
}

TEST_F(PrivateFolderTest, RefusesWhatIsNotAFolderOfItsOwn) {
    // The mode 0755 differs from 0700 on purpose: a chmod that followed the link would show in the
    // check at the end.
    fs::create_directory(root_ / "real");
    ::chmod((root_ / "real").c_str(), 0755);
    fs::create_directory_symlink(root_ / "real", root_ / "link-to-folder");
    fs::create_symlink(root_ / "nowhere", root_ / "dangling-link");
    test_support::write_file(root_ / "file", "x");
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"link-to-folder", "is not a folder"},
        {"dangling-link", "is not a folder"},
        {"file", "is not a folder"},
        {"missing-parent/vantrel", "could not create"},
    };
    // In the last case the parent is absent too: only the final folder is ever created, not the
    // path leading to it.
    for (const auto& c : cases) {
        auto result = ensure_private_folder(root_ / c.name);
        ASSERT_FALSE(result) << c.name;
        EXPECT_NE(result.error().chain().find(c.expected), std::string::npos) << c.name << ": " << result.error().chain();
    }
    // Nothing is changed or created through a link.
    EXPECT_EQ(mode_of(root_ / "real"), 0755u);
    EXPECT_TRUE(fs::is_symlink(root_ / "link-to-folder"));
    // Creating the folder through the dangling link would have made its target appear.
    EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(PrivateFolderTest, RefusesAFolderOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    const auto folder = root_ / "vantrel";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    // The mode is 0700 already and the path is a real folder, so the owner is the only thing left
    // to refuse. Root could use the folder all the same, which is why the owner has to be compared
    // and not just the access tried.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    auto result = ensure_private_folder(folder);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("belongs to another user"), std::string::npos) << result.error().message;
}

TEST(PrivateFolderPath, UsesTheRuntimeFolderOnlyWhenItIsAbsolute) {
    // The user id keeps users apart in the shared temporary folder: user 1000 gets
    // "/tmp/vantrel-1000".
    const std::string fallback = "/tmp/vantrel-" + std::to_string(::getuid());
    struct Case {
        const char* runtime_dir;
        std::string expected;
    };
    // The variable's value is passed in as an argument, with null for unset, so the environment
    // stays untouched. An empty or relative value counts as unset.
    const Case cases[] = {
        {"/run/user/1000", "/run/user/1000/vantrel"},
        {nullptr, fallback},
        {"", fallback},
        {"relative/dir", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(private_folder_path("vantrel", c.runtime_dir, "/tmp"), fs::path(c.expected))
            << (c.runtime_dir ? c.runtime_dir : "(unset)");
}

}  // namespace
}  // namespace vantrel::shell::desktop
