// Reading a file whole as text or as bytes; what cannot be read gives empty content.
#include <string>

#include <gtest/gtest.h>

#include "subsystems/tov/server/logic/file_reads.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace vantrel::tov::testing;

// Writes files into a temporary folder and reads them back through read_file_text and
// read_file_bytes, with post wrapping a path as a request of kind "file". The two readers agree on
// valid UTF-8 and part on invalid bytes, which the text reader answers with an empty string.
// Errors are not reported apart from that, so an unreadable path looks the same as an empty file.
IfsPost post(const fs::path& path) { return {.kind = "file", .path = path.string()}; }

class FileReads : public ::testing::Test {
protected:
    vantrel::testing::TempDir temp_{"tov-files"};
};

TEST_F(FileReads, GiveTheWholeFileThroughTheDecodedPath) {
    std::string big(200'000, 'a');  // more than one read's worth
    big += "\xC3\xA9 end";
    write_file(temp_ / "big file.txt", big);
    EXPECT_EQ(read_file_text(post(temp_.path().string() + "/big%20file.txt#top")), big);
    EXPECT_EQ(read_file_bytes(post(temp_ / "big file.txt")), big);
}

TEST_F(FileReads, KeepBytesButRefuseInvalidText) {
    // The length is passed because the data holds a NUL, at which the constructor without a length
    // would stop after 8 of the 11 bytes.
    const std::string binary("\x89PNG\r\n\x1a\n\0\xff\xfe", 11);
    write_file(temp_ / "image.png", binary);
    EXPECT_EQ(read_file_bytes(post(temp_ / "image.png")), binary);
    EXPECT_EQ(read_file_text(post(temp_ / "image.png")), "");
}

TEST_F(FileReads, GiveNothingForWhatCannotBeRead) {
    fs::create_directory(temp_ / "folder");
    for (const fs::path& path : {temp_ / "missing.txt", temp_ / "folder", fs::path()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(read_file_text(post(path)), "");
        EXPECT_EQ(read_file_bytes(post(path)), "");
    }
}

}  // namespace
}  // namespace vantrel::tov
