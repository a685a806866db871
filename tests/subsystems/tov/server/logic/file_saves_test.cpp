// Saving JSON and raw values: the bytes written, the parent folders created, and a failed
// save leaving the old file as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "subsystems/tov/server/logic/file_saves.h"
#include "subsystems/tov/server/local_files_support.h"
#include "support/temp_dir.h"

namespace vantrel::tov {
namespace {

using namespace vantrel::tov::testing;
using ::testing::ElementsAre;

// Saves JSON and raw values into a temporary folder, then compares the files' bytes, their
// permissions and the error texts. parse turns a test's JSON text into the value to save; text
// that does not parse records a failure and goes on with a default value. FileSaves gives each
// test a fresh folder, and RawSaves runs the same fixture over a table of scalars. FileSizeLimit
// makes writes fail midway for as long as it lives, which shows what a broken save leaves behind.
json::Value parse(std::string_view text) {
    auto node = json::read<json::Value>(text);
    EXPECT_TRUE(node) << text;
    return node ? *node : json::Value();
}

class FileSaves : public ::testing::Test {
protected:
    vantrel::testing::TempDir temp_{"tov-files"};
};

TEST_F(FileSaves, JsonIsIndentedByTwoWithoutAFinalLineFeed) {
    const fs::path file = temp_ / "a.json";
    ASSERT_TRUE(save_json_file({file.string(), parse(R"({"a":[1,2]})")}));
    EXPECT_EQ(read_file(file), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");

    ASSERT_TRUE(save_json_file({file.string(), parse(R"({"z":{},"e":[],"s":"x\"/\u00e9","n":null,"f":3.0})")}));
    EXPECT_EQ(read_file(file),
              "{\n  \"e\": [],\n  \"f\": 3.0,\n  \"n\": null,\n  \"s\": \"x\\\"/\xC3\xA9\",\n  \"z\": {}\n}");

    ASSERT_TRUE(save_json_file({file.string(), parse("true")}));
    EXPECT_EQ(read_file(file), "true");
}

TEST_F(FileSaves, CreateTheMissingParentFoldersOfTheDecodedPath) {
    // The escaped blank becomes a real one in the folder's name, and "?v=2" is cut off, so the
    // file is named settings.json.
    const std::string sent = temp_.path().string() + "/new%20dir/deeper/settings.json?v=2";
    ASSERT_TRUE(save_json_file({sent, parse("[]")}));
    EXPECT_EQ(read_file(temp_ / "new dir" / "deeper" / "settings.json"), "[]");

    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 the new folder must have 0755 and the file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(temp_ / "new dir").permissions(), static_cast<fs::perms>(0777 & ~mask));
    EXPECT_EQ(fs::status(temp_ / "new dir" / "deeper" / "settings.json").permissions(),
              static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(FileSaves, FailWithTheSystemTextWhenAParentIsAFile) {
    write_file(temp_ / "plain", "x");
    // "plain" is a regular file, so the folder "sub" cannot be created below it and the save fails
    // before any file is written.
    const auto saved = save_json_file({(temp_ / "plain" / "sub" / "a.json").string(), parse("1")});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Not a directory (os error 20)");

    fs::create_directory(temp_ / "folder");
    const auto onto_folder = save_raw_file({(temp_ / "folder").string(), "x"});
    ASSERT_FALSE(onto_folder);
    EXPECT_EQ(onto_folder.error().message, "Is a directory (os error 21)");
}

// The content is parsed before it is saved, so the quotes and escapes of a JSON string belong to
// the table and not to the expected file.
struct RawCase {
    std::string_view content;  // JSON text
    std::string_view written;
};

class RawSaves : public FileSaves, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawSaves, WriteScalarsAsTheirText) {
    const fs::path file = temp_ / "raw.txt";
    // Longer than any result in the table, so a save that did not shorten the file would leave a
    // visible tail.
    write_file(file, "previous content that is longer");
    const auto saved = save_raw_file({file.string(), parse(GetParam().content)});
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(read_file(file), GetParam().written);
}

// 18446744073709551615 is the largest unsigned 64-bit number; it would change if it passed through
// a signed integer or a double. The empty string and null both give an empty file.
INSTANTIATE_TEST_SUITE_P(Table, RawSaves,
                         ::testing::Values(RawCase{R"("plain \"text\"\n")", "plain \"text\"\n"},
                                           RawCase{R"("")", ""},
                                           RawCase{"42", "42"},
                                           RawCase{"-3.5", "-3.5"},
                                           RawCase{"3.0", "3.0"},
                                           RawCase{"18446744073709551615", "18446744073709551615"},
                                           RawCase{"true", "true"},
                                           RawCase{"false", "false"},
                                           RawCase{"null", ""}));

TEST_F(FileSaves, RawRefusesArraysAndObjectsAfterCreatingTheFolders) {
    for (std::string_view content : {"[1]", R"({"a":1})"}) {
        SCOPED_TRACE(content);
        // Each refused value gets a parent folder of its own, "a" or "o", so the folder check
        // cannot be met by what the other round created.
        const fs::path file = temp_ / std::string(content == "[1]" ? "a" : "o") / "raw.txt";
        const auto saved = save_raw_file({file.string(), parse(content)});
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message, kSaveRawUnsupported);
        EXPECT_TRUE(fs::is_directory(file.parent_path()));
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(FileSaves, WriteThroughALinkAndKeepTheFilesPermissions) {
    const fs::path real = temp_ / "real.txt";
    write_file(real, "old");
    // 0640 differs from the 0644 that a newly created file gets under a umask of 022, so a file
    // replaced without copying its mode would show.
    fs::permissions(real, static_cast<fs::perms>(0640));
    fs::create_symlink("real.txt", temp_ / "link.txt");

    ASSERT_TRUE(save_raw_file({(temp_ / "link.txt").string(), "new"}));
    // Renaming a new file onto the link's path would turn the link into a regular file and leave
    // real.txt with its old content; this check and the next rule that out.
    EXPECT_TRUE(fs::is_symlink(temp_ / "link.txt"));
    EXPECT_EQ(read_file(real), "new");
    EXPECT_EQ(fs::status(real).permissions(), static_cast<fs::perms>(0640));
}

// Lets writes past `limit` bytes fail with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignored before the limit drops, since the signal's default action ends the process. The
        // destructor goes the other way round and lifts the limit before it restores the handler.
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    sighandler_t old_handler_{};
};

TEST_F(FileSaves, AFailedWriteLeavesTheOldFileAsItWas) {
    const fs::path file = temp_ / "settings.json";
    write_file(file, "{\"kept\": true}");
    {
        // The limit holds for the whole process, so the inner block ends it before the checks
        // below. Both new contents exceed 8 bytes, and the old file has 14, so a save that wrote
        // in place would have damaged it.
        FileSizeLimit limit(8);
        const auto json_saved = save_json_file({file.string(), parse(R"({"a":"a much longer value"})")});
        ASSERT_FALSE(json_saved);
        EXPECT_EQ(json_saved.error().message, "File too large (os error 27)");
        const auto raw_saved = save_raw_file({file.string(), "also longer than eight bytes"});
        ASSERT_FALSE(raw_saved);
    }
    EXPECT_EQ(read_file(file), "{\"kept\": true}");
    EXPECT_THAT(names_in(temp_.path()), ElementsAre("settings.json"));  // no temporary file left
}

TEST_F(FileSaves, HonourTheFilesOwnPermissions) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes every file";
    const fs::path file = temp_ / "read-only.txt";
    write_file(file, "old");
    fs::permissions(file, static_cast<fs::perms>(0444));
    // The folder itself is writable, so renaming a new file over this one would succeed. The
    // refusal shows that the file's own permission bits are respected.
    const auto saved = save_raw_file({file.string(), "new"});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Permission denied (os error 13)");
    EXPECT_EQ(read_file(file), "old");

    // A writable file in a folder that takes no new files is still saved, in place.
    fs::create_directory(temp_ / "closed");
    write_file(temp_ / "closed" / "open.txt", "old");
    fs::permissions(temp_ / "closed", static_cast<fs::perms>(0555));
    EXPECT_TRUE(save_raw_file({(temp_ / "closed" / "open.txt").string(), "new"}));
    EXPECT_EQ(read_file(temp_ / "closed" / "open.txt"), "new");
    // An entry can be deleted only from a writable folder, so the permission has to return before
    // the temporary folder is cleaned up. The check above is an EXPECT, so this line is reached
    // even when it fails.
    fs::permissions(temp_ / "closed", fs::perms::owner_all);
}

}  // namespace
}  // namespace vantrel::tov
