// Replacing files safely: the mode of new and replaced files, replacement by rename, and
// failures that must leave the old file and no temporary file behind.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/fs/atomic_write.h"
#include "support/temp_dir.h"

namespace vantrel::fs {
namespace {

namespace stdfs = std::filesystem;

// GoogleTest builds a new fixture object, and so a new folder_, for each test. That lets the tests
// compare entries() with an exact set of names: a temporary file left behind shows up as an extra
// name, whatever it is called.
class AtomicWrite : public ::testing::Test {
protected:

    static std::string content(const stdfs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const stdfs::path& p, std::string_view bytes, mode_t mode) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the mode changes.
        std::ofstream(p, std::ios::binary) << bytes;
        // Set explicitly because the mode of a newly created file depends on the process's umask.
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    }
    static mode_t mode_of(const stdfs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        // Drops the file type bits and keeps the permission, setuid, setgid and sticky bits, so
        // the result compares directly with a value such as 0640.
        return st.st_mode & 07777;
    }
    std::set<std::string> entries() const {
        std::set<std::string> out;
        // Lists the top level of the folder, not what lies inside its subfolders.
        for (const auto& e : stdfs::directory_iterator(folder_.path())) out.insert(e.path().filename().string());
        return out;
    }

    vantrel::testing::TempDir folder_{"atomic-write"};
};

TEST_F(AtomicWrite, CreatesANewFileWithTheModeAsked) {
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
        // The mode is printed in octal, so 0640 makes "new-640", the name expected in the set at
        // the end.
        const auto target = folder_ / fmt::format("new-{:o}", mode);
        ASSERT_TRUE(write_file_atomically(target, "hello\n", {.mode = mode}));
        EXPECT_EQ(content(target), "hello\n");
        EXPECT_EQ(mode_of(target), mode) << std::oct << mode;
    }
    const auto empty = folder_ / "empty";
    // No options are given here, which pins the default mode to 0644.
    ASSERT_TRUE(write_file_atomically(empty, ""));
    EXPECT_EQ(content(empty), "");
    EXPECT_EQ(mode_of(empty), 0644u);
    EXPECT_EQ(entries(), (std::set<std::string>{"new-600", "new-640", "new-755", "empty"}));
}

TEST_F(AtomicWrite, ReplacesAnExistingFileByRenameAndKeepsItsMode) {
    const auto target = folder_ / "config.toml";
    // The longer old text matters: bytes written over it without truncation would leave a tail
    // after "new".
    put(target, "old content that is longer than the new one", 0640);
    // A second name for the old file: a rename leaves it alone, writing in place would not.
    ASSERT_EQ(::link(target.c_str(), (folder_ / "old-link").c_str()), 0);

    // Asks for 0600 while the file has 0640, so the check below can tell a kept mode from a
    // requested one.
    ASSERT_TRUE(write_file_atomically(target, "new", {.mode = 0600}));
    EXPECT_EQ(content(target), "new");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(content(folder_ / "old-link"), "old content that is longer than the new one");
    EXPECT_EQ(entries(), (std::set<std::string>{"config.toml", "old-link"}));
}

TEST_F(AtomicWrite, TakesTheModeAskedWhenNotKeepingTheExistingOne) {
    const auto target = folder_ / "script";
    put(target, "old", 0600);
    // The same clash of modes with the flag turned off: now 0750 has to win over the existing
    // 0600.
    ASSERT_TRUE(write_file_atomically(target, "new", {.mode = 0750, .keep_existing_mode = false}));
    EXPECT_EQ(content(target), "new");
    EXPECT_EQ(mode_of(target), 0750u);
}

TEST_F(AtomicWrite, AFailedRenameOntoAFolderLeavesItAndNoTemporaryFile) {
    const auto target = folder_ / "target";
    stdfs::create_directory(target);
    // Gives the folder something to lose, so clearing it to make room for the file would be
    // noticed.
    put(target / "inside", "kept", 0644);

    const auto result = write_file_atomically(target, "bytes");
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error().chain(), ::testing::HasSubstr("os error"));
    EXPECT_TRUE(stdfs::is_directory(target));
    EXPECT_EQ(content(target / "inside"), "kept");
    EXPECT_EQ(entries(), (std::set<std::string>{"target"}));
}

TEST_F(AtomicWrite, TellsWhetherTheTemporaryFileOrTheRenameFailed) {
    stdfs::create_directory(folder_ / "target");
    // The parent folder exists, so the temporary file can be written and the first thing to fail
    // is the rename onto a folder, reported as the install step.
    const auto at_rename = write_file_atomically_by_steps(folder_ / "target", "bytes");
    ASSERT_FALSE(at_rename);
    EXPECT_EQ(at_rename.error().step, AtomicWriteStep::install);
    EXPECT_EQ(at_rename.error().error.message, "Is a directory (os error 21)");

    // Here the parent folder is missing, so there is nowhere to put the temporary file and the
    // failure belongs to the write step.
    const auto before_rename = write_file_atomically_by_steps(folder_ / "missing" / "file", "bytes");
    ASSERT_FALSE(before_rename);
    EXPECT_EQ(before_rename.error().step, AtomicWriteStep::write);
    EXPECT_EQ(before_rename.error().error.message, "No such file or directory (os error 2)");

    ASSERT_TRUE(write_file_atomically_by_steps(folder_ / "file", "bytes"));
    EXPECT_EQ(content(folder_ / "file"), "bytes");
    EXPECT_EQ(entries(), (std::set<std::string>{"target", "file"}));
}

TEST_F(AtomicWrite, AMissingFolderFailsWithoutCreatingAnything) {
    const auto result = write_file_atomically(folder_ / "missing" / "file", "bytes");
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error().chain(), ::testing::HasSubstr("os error"));
    // The missing parent must not have been created on the way to the failure.
    EXPECT_TRUE(entries().empty());
}

// Writing fails part-way when the file size limit is reached (the signal it raises is
// ignored, so write() reports EFBIG): the old file must stay as it was.
TEST_F(AtomicWrite, AFailedWriteLeavesTheOldContentAndNoTemporaryFile) {
    const auto target = folder_ / "data.json";
    put(target, "{\"old\":true}", 0644);
    // Sixteen times the 4096-byte limit set below, so the write cannot finish.
    const std::string big(64 * 1024, 'x');

    // Declared outside the block so that it can be checked after the limit and the signal handling
    // are back to normal.
    ErrorOr<void> result;
    {
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct sigaction ignore {}, old_action {};
        ignore.sa_handler = SIG_IGN;
        // Has to come before the limit is lowered: the default action of SIGXFSZ ends the process,
        // and the whole test program with it.
        ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
        struct rlimit small = saved;
        // Changes the soft limit alone. The hard limit stays as it was, so an unprivileged process
        // can raise the soft one again afterwards.
        small.rlim_cur = 4096;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        result = write_file_atomically(target, big);
        // Restored before any assertion may write test output to a file.
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &old_action, nullptr);
    }
    ASSERT_FALSE(result);
    // On Linux 27 is EFBIG, which shows that the write failed because of the limit and not for
    // some other reason.
    EXPECT_THAT(result.error().chain(), ::testing::HasSubstr("os error 27"));
    EXPECT_EQ(content(target), "{\"old\":true}");
    EXPECT_EQ(entries(), (std::set<std::string>{"data.json"}));
}

// Names up to the file system's limit of 255 bytes save like any other, the temporary name
// included; a name cut for the temporary file keeps whole UTF-8 characters.
TEST_F(AtomicWrite, SavesFilesWhoseNamesReachTheLimit) {
    const std::string e_acute = "\xC3\xA9";
    // The lengths in bytes are 243, 244, 255, 253 + 2 = 255 and 242 + 2 + 1 = 245. In the last
    // name the two-byte character takes bytes 243 and 244, so a cut after 243 bytes would split
    // it.
    for (const std::string& name : {std::string(243, 'a'), std::string(244, 'b'), std::string(255, 'c'),
                                    std::string(253, 'd') + e_acute, std::string(242, 'e') + e_acute + "f"}) {
        const auto target = folder_ / name;
        const auto result = write_file_atomically(target, "saved");
        ASSERT_TRUE(result) << name.size() << ": " << result.error().chain();
        EXPECT_EQ(content(target), "saved");
        EXPECT_EQ(entries(), (std::set<std::string>{name}));
        // Clears the folder for the next round, which expects to find its own name alone.
        stdfs::remove(target);
    }
}

}  // namespace
}  // namespace vantrel::fs
