// Archives that lie: about sizes, checksums, offsets and their own directory. Each must fail
// with a text that names the archive (and the entry), and nothing beyond a declared size may
// ever reach the caller.
#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/fs/unique_fd.h"
#include "base/zip/archive.h"
#include "base/zip/errors.h"
#include "base/zip/zip_builder.h"
#include "support/temp_dir.h"

namespace vantrel::zip {
namespace {

using ::testing::HasSubstr;
using testing::ArchiveShape;
using testing::build_zip;
using testing::TestEntry;
using testing::write_bytes;

class HostileArchive : public ::testing::Test {
protected:
    std::string path(const std::string& bytes) {
        const auto p = (dir_ / ("a" + std::to_string(++count_) + ".zip")).string();
        write_bytes(p, bytes);
        return p;
    }
    vantrel::testing::TempDir dir_{"zip-hostile"};
    int count_ = 0;
};

TEST_F(HostileArchive, ABombThatDeclaresOneByteWritesOneByteAndFails) {
    const std::string big(1 << 20, 'x');
    for (const std::uint16_t method : {0, 8, 12, 14, 93, 95}) {
        SCOPED_TRACE(method);
        const auto p = path(build_zip({{.name = "bomb", .contents = big, .method = method, .crc32 = 0, .declared_size = 1}}));
        auto archive = Archive::open(p);
        ASSERT_TRUE(archive) << archive.error().chain();
        const auto out_path = dir_ / "out";
        UniqueFd out(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        auto written = archive->write_entry(0, out.get());
        ASSERT_FALSE(written);
        EXPECT_LE(std::filesystem::file_size(out_path), 1u);
        // liblzma is told the declared size and finds the stream damaged where that size ends.
        if (method == 14) continue;
        EXPECT_EQ(written.error().message, entry_error(p, "bomb", texts::larger_than_declared).message);
        EXPECT_EQ(std::filesystem::file_size(out_path), 1u);
    }
}

TEST_F(HostileArchive, ContentsThatDoNotMatchTheirRecordFail) {
    struct Case {
        const char* label;
        TestEntry entry;
        std::string_view text;
    };
    const Case cases[] = {
        {"crc", {.name = "e", .contents = "hello", .method = 8, .crc32 = 1234}, texts::crc_mismatch},
        {"short", {.name = "e", .contents = "hello", .method = 8, .declared_size = 9}, texts::shorter_than_declared},
        {"stored long", {.name = "e", .contents = "hello", .declared_size = 3}, texts::larger_than_declared},
        {"truncated deflate", {.name = "e", .contents = std::string(5000, 'y'), .method = 8,
                               .compressed = testing::compress(8, std::string(5000, 'y')).substr(0, 4)},
         texts::truncated},
        {"garbage deflate", {.name = "e", .contents = "x", .method = 8, .compressed = std::string("\xff\xff\xff\xff", 4)},
         texts::corrupt},
        {"garbage deflate64", {.name = "e", .contents = "x", .method = 9, .compressed = std::string("\xff\xff\xff\xff", 4)},
         texts::corrupt},
        {"garbage zstd", {.name = "e", .contents = "x", .method = 93, .compressed = "not zstd"}, texts::corrupt},
        {"encrypted", {.name = "e", .contents = "x", .flags = 0x0801}, texts::encrypted},
        {"unknown method", {.name = "e", .contents = "x", .method = 99, .compressed = "x"}, texts::unsupported_method},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto p = path(build_zip({c.entry}));
        auto archive = Archive::open(p);
        ASSERT_TRUE(archive) << archive.error().chain();
        auto contents = archive->read_entry(0);
        ASSERT_FALSE(contents);
        EXPECT_THAT(contents.error().message, HasSubstr(entry_error(p, "e", c.text).message));
    }
}

TEST_F(HostileArchive, DamagedDirectoriesFailToOpen) {
    const std::string good = build_zip({{.name = "a", .contents = "one"}, {.name = "b", .contents = "two"}});
    const auto directory_at = good.find("PK\x01\x02");
    struct Case {
        const char* label;
        std::string bytes;
        std::string_view text;
    };
    std::string wrong_offset = good;
    wrong_offset[wrong_offset.size() - 6] = '\x7f';  // the directory offset's low byte
    const Case cases[] = {
        {"empty file", "", texts::no_end_record},
        {"not a zip", std::string(100, 'z'), texts::no_end_record},
        {"cut in the directory", good.substr(0, directory_at + 10) + good.substr(good.size() - 22), texts::directory_outside},
        {"end record cut", good.substr(0, good.size() - 5), texts::no_end_record},
        {"more entries than fit", build_zip({{.name = "a", .contents = "one"}}, ArchiveShape{.declared_entries = 500}),
         texts::too_many_entries},
        {"directory offset into the data", wrong_offset, texts::directory_outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto p = path(c.bytes);
        auto archive = Archive::open(p);
        ASSERT_FALSE(archive);
        EXPECT_EQ(archive.error().message, archive_error(p, c.text).message);
    }
}

TEST_F(HostileArchive, LocalHeadersAtWrongOffsetsAreFound) {
    // The real data of "a" starts at 0; the entry after it is the victim of each case.
    struct Case {
        const char* label;
        std::uint64_t offset;
        std::string_view text;
    };
    const Case cases[] = {
        {"into the first entry's data", 10, texts::no_local_header},
        {"at the central directory", 0, texts::no_local_header},  // replaced below
        {"past the end of the file", 1u << 30, texts::no_local_header},
    };
    const std::string plain = build_zip({{.name = "a", .contents = "first"}, {.name = "b", .contents = "second"}});
    const std::uint64_t directory_at = plain.find("PK\x01\x02");
    for (auto c : cases) {
        SCOPED_TRACE(c.label);
        if (c.offset == 0) c.offset = directory_at;
        const auto p = path(build_zip({{.name = "a", .contents = "first"},
                                       {.name = "b", .contents = "second", .offset = c.offset}}));
        auto archive = Archive::open(p);
        ASSERT_TRUE(archive) << archive.error().chain();
        EXPECT_TRUE(archive->check_local_header(0));
        auto header = archive->check_local_header(1);
        ASSERT_FALSE(header);
        EXPECT_EQ(header.error().message, entry_error(p, "b", c.text).message);
        EXPECT_FALSE(archive->read_entry(1));
    }
}

TEST_F(HostileArchive, DataRunningIntoTheDirectoryIsRefused) {
    TestEntry e{.name = "a", .contents = "first"};
    e.compressed = "first";
    std::string bytes = build_zip({e});
    // Make the recorded compressed size (central directory copy) far larger than the data.
    const auto directory_at = bytes.find("PK\x01\x02");
    bytes[directory_at + 20 + 2] = '\x10';
    const auto p = path(bytes);
    auto archive = Archive::open(p);
    ASSERT_TRUE(archive) << archive.error().chain();
    auto header = archive->check_local_header(0);
    ASSERT_FALSE(header);
    EXPECT_EQ(header.error().message, entry_error(p, "a", texts::data_outside).message);
}

TEST_F(HostileArchive, Zip64SizesAndEndRecordsAreRead) {
    const auto p = path(build_zip({{.name = "a", .contents = "sixty-four", .method = 8, .zip64 = true},
                                   {.name = "b", .contents = "plain"}},
                                  ArchiveShape{.zip64_end = true, .comment = "a comment"}));
    auto archive = Archive::open(p);
    ASSERT_TRUE(archive) << archive.error().chain();
    ASSERT_EQ(archive->entries().size(), 2u);
    EXPECT_EQ(archive->entries()[0].uncompressed_size, 10u);
    EXPECT_EQ(*archive->read_entry(0), "sixty-four");
    EXPECT_EQ(*archive->read_entry(1), "plain");
    EXPECT_EQ(archive->total_uncompressed_size(), 15u);
}

TEST_F(HostileArchive, DeclaredSizesAreKnownBeforeAnythingIsRead) {
    const std::uint64_t huge = std::uint64_t{1} << 63;
    const auto p = path(build_zip({{.name = "a", .contents = "x", .declared_size = huge, .zip64 = true},
                                   {.name = "b", .contents = "y", .declared_size = huge, .zip64 = true}}));
    auto archive = Archive::open(p);
    ASSERT_TRUE(archive) << archive.error().chain();
    EXPECT_EQ(archive->entries()[0].uncompressed_size, huge);
    EXPECT_EQ(archive->total_uncompressed_size(), std::nullopt);  // the sum overflows
}

}  // namespace
}  // namespace vantrel::zip
