// Unpacking a whole archive: the tree it makes, the modes, and the entries and destinations
// that must not lead it outside.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/zip/errors.h"
#include "base/zip/extract_all.h"
#include "base/zip/zip_builder.h"
#include "support/temp_dir.h"

namespace vantrel::zip {
namespace {

namespace stdfs = std::filesystem;
using ::testing::HasSubstr;
using testing::build_zip;
using testing::TestEntry;
using testing::write_bytes;

std::string content(const stdfs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t mode_of(const stdfs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

class ExtractAll : public ::testing::Test {
protected:
    void SetUp() override {
        old_umask_ = ::umask(022);
        stdfs::create_directory(dest_);
        stdfs::create_directory(outside_);
    }
    void TearDown() override { ::umask(old_umask_); }

    Archive archive(const std::vector<TestEntry>& entries) {
        const auto p = dir_ / ("a" + std::to_string(++count_) + ".zip");
        write_bytes(p, build_zip(entries));
        auto opened = Archive::open(p);
        EXPECT_TRUE(opened) << opened.error().chain();
        return std::move(*opened);
    }

    vantrel::testing::TempDir dir_{"zip-extract"};
    stdfs::path dest_ = dir_ / "dest";
    stdfs::path outside_ = dir_ / "outside";
    mode_t old_umask_ = 0;
    int count_ = 0;
};

TEST_F(ExtractAll, WritesTheTreeOfFilesAndFolders) {
    const auto a = archive({{.name = "docs/", .external_attributes = 040755u << 16},
                            {.name = "docs/guide.txt", .contents = "guide", .method = 8},
                            {.name = "deep/er/file.bin", .contents = std::string(200000, '\x01'), .method = 93},
                            {.name = "docs/../readme.txt", .contents = "readme"}});
    ASSERT_TRUE(extract_all(a, dest_));
    EXPECT_TRUE(stdfs::is_directory(dest_ / "docs"));
    EXPECT_EQ(content(dest_ / "docs/guide.txt"), "guide");
    EXPECT_EQ(content(dest_ / "deep/er/file.bin"), std::string(200000, '\x01'));
    EXPECT_EQ(content(dest_ / "readme.txt"), "readme");
    EXPECT_EQ(mode_of(dest_ / "readme.txt"), 0644u);
    EXPECT_EQ(mode_of(dest_ / "docs"), 0755u);
}

TEST_F(ExtractAll, PermissionsAreMaskedTo0777WhenApplied) {
    const auto a = archive({{.name = "run", .contents = "#!", .external_attributes = 0104775u << 16},
                            {.name = "ro", .contents = "r", .made_by = 0x0014, .external_attributes = 0x21},
                            {.name = "plain", .contents = "p", .made_by = 0x0014, .external_attributes = 0}});
    ASSERT_TRUE(extract_all(a, dest_, {.apply_permissions = true}));
    EXPECT_EQ(mode_of(dest_ / "run"), 0775u);
    EXPECT_EQ(mode_of(dest_ / "ro"), 0444u);
    EXPECT_EQ(mode_of(dest_ / "plain"), 0644u);
}

TEST_F(ExtractAll, SymbolicLinkEntriesAreRefusedUnlessWrittenAsFiles) {
    const std::vector<TestEntry> entries = {{.name = "first", .contents = "1"},
                                            {.name = "link", .contents = "/etc/passwd", .external_attributes = 0120777u << 16},
                                            {.name = "after", .contents = "2"}};
    const auto a = archive(entries);
    auto refused = extract_all(a, dest_);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, entry_error(a.name(), "link", texts::symbolic_link).message);
    EXPECT_EQ(content(dest_ / "first"), "1");
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(dest_ / "link")));
    EXPECT_FALSE(stdfs::exists(dest_ / "after"));

    ASSERT_TRUE(extract_all(a, dest_, {.refuse_symlinks = false}));
    EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(dest_ / "link")));
    EXPECT_EQ(content(dest_ / "link"), "/etc/passwd");
}

TEST_F(ExtractAll, UnsafeNamesFailBeforeAnythingOfTheirsIsWritten) {
    for (const char* name : {"../escaped", "/abs/escaped", "a/../../escaped", "a\\b/../../escaped"}) {
        SCOPED_TRACE(name);
        const auto a = archive({{.name = name, .contents = "x"}});
        auto result = extract_all(a, dest_);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, entry_error(a.name(), name, texts::unsafe_name).message);
    }
    EXPECT_TRUE(stdfs::is_empty(dest_));
    EXPECT_TRUE(stdfs::is_empty(outside_));
}

// On this system a backslash is an ordinary character and "C:" an ordinary name: such names
// stay inside the destination as they are.
TEST_F(ExtractAll, BackslashesAndDriveLettersAreOrdinaryCharacters) {
    const auto a = archive({{.name = "..\\inside", .contents = "1"},
                            {.name = "\\lead", .contents = "2"},
                            {.name = "C:/drive", .contents = "3"},
                            {.name = "dir\\"}});
    ASSERT_TRUE(extract_all(a, dest_));
    EXPECT_EQ(content(dest_ / "..\\inside"), "1");
    EXPECT_EQ(content(dest_ / "\\lead"), "2");
    EXPECT_EQ(content(dest_ / "C:" / "drive"), "3");
    EXPECT_TRUE(stdfs::is_directory(dest_ / "dir\\"));
    EXPECT_TRUE(stdfs::is_empty(outside_));
}

TEST_F(ExtractAll, LinksAlreadyInTheDestinationAreNotFollowed) {
    stdfs::create_directory_symlink(outside_, dest_ / "to-outside");
    write_bytes(outside_ / "victim", "untouched");
    stdfs::create_symlink(outside_ / "victim", dest_ / "victim");
    for (const char* name : {"to-outside/new.txt", "to-outside/", "victim"}) {
        SCOPED_TRACE(name);
        auto result = extract_all(archive({{.name = name, .contents = "overwritten"}}), dest_);
        ASSERT_FALSE(result);
        EXPECT_THAT(result.error().chain(), HasSubstr("cannot unpack"));
    }
    EXPECT_EQ(content(outside_ / "victim"), "untouched");
    EXPECT_FALSE(stdfs::exists(outside_ / "new.txt"));
}

TEST_F(ExtractAll, ATopFolderNamedLikeTheTargetIsDropped) {
    const auto a = archive({{.name = "skill/"},
                            {.name = "skill/SKILL.md", .contents = "top"},
                            {.name = "skill/scripts/run.sh", .contents = "run"},
                            {.name = "other/x", .contents = "x"}});
    ASSERT_TRUE(extract_all(a, dest_, {.strip_top_folder = "skill"}));
    EXPECT_EQ(content(dest_ / "SKILL.md"), "top");
    EXPECT_EQ(content(dest_ / "scripts/run.sh"), "run");
    EXPECT_EQ(content(dest_ / "other/x"), "x");
    EXPECT_FALSE(stdfs::exists(dest_ / "skill"));
}

TEST_F(ExtractAll, AFileStopsAtItsDeclaredSize) {
    const auto a = archive({{.name = "bomb", .contents = std::string(1 << 20, 'b'), .method = 8, .declared_size = 10}});
    auto result = extract_all(a, dest_);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, entry_error(a.name(), "bomb", texts::larger_than_declared).message);
    EXPECT_EQ(stdfs::file_size(dest_ / "bomb"), 10u);
}

}  // namespace
}  // namespace vantrel::zip
