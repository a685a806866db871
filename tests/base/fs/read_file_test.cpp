// Reading a whole file: every byte of files larger than one read, and the system's text for
// what cannot be read.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/fs/read_file.h"
#include "support/temp_dir.h"

namespace vantrel::fs {
namespace {

TEST(ReadFile, GivesEveryByteOfFilesOfAnySize) {
    vantrel::testing::TempDir folder{"read-file"};
    // Covers an empty file, a single byte, exactly 64 KiB, and 200001 bytes, which is three times
    // 64 KiB with 3393 bytes over.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{64 * 1024}, std::size_t{200'001}}) {
        std::string bytes(size, '\0');
        // The pattern repeats every 251 bytes, which does not line up with blocks sized in powers
        // of two, so a block that is read twice or put in the wrong place changes the result.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
        const auto path = folder.path() / ("f" + std::to_string(size));
        std::ofstream(path, std::ios::binary) << bytes;
        auto read = read_file(path);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, bytes) << size;
    }
}

TEST(ReadFile, FailsWithTheSystemsText) {
    vantrel::testing::TempDir folder{"read-file"};
    auto missing = read_file(folder.path() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
    // Linux lets a folder be opened for reading and refuses at read(), so this failure can arise
    // later than the missing file's.
    auto folder_itself = read_file(folder.path());
    ASSERT_FALSE(folder_itself);
    EXPECT_EQ(folder_itself.error().message, "Is a directory (os error 21)");
}

}  // namespace
}  // namespace vantrel::fs
