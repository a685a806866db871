// The settings file: its exact bytes, how every kind of content reads, and how writes fail.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "lib/settings/settings_document.h"
#include "lib/temp_home.h"
#include "support/file_contents.h"

namespace vantrel::settings {
namespace {

using test_support::read_file;
using vantrel::testing::TempDir;
using test_support::write_file;

// Fixes the file format byte for byte, then uses format_settings_document as the reference for
// what the write function leaves on disk. Reading is driven by a table of contents, each expecting
// either settings or one exact error text. A missing or blank file reads as the defaults, while
// other content must parse and carry version 1. The write tests cover new folders, replacing a
// broken file, and the message of each step that can fail.
TEST(SettingsDocumentFormat, IsIndentedWithTheFieldsInOrderAndOneFinalLineFeed) {
    EXPECT_EQ(format_settings_document({}),
              "{\n"
              "  \"version\": 1,\n"
              "  \"settings\": {\n"
              "    \"autostart\": false,\n"
              "    \"minimized\": false,\n"
              "    \"lastSaved\": null\n"
              "  }\n"
              "}\n");
    // The largest unsigned 64-bit value, 2^64 - 1, must come out with all its digits: a detour
    // through a signed or floating-point number would change it.
    EXPECT_EQ(format_settings_document({.autostart = true, .minimized = true, .last_saved = 18446744073709551615ULL}),
              "{\n"
              "  \"version\": 1,\n"
              "  \"settings\": {\n"
              "    \"autostart\": true,\n"
              "    \"minimized\": true,\n"
              "    \"lastSaved\": 18446744073709551615\n"
              "  }\n"
              "}\n");
}

// A case with settings must read as exactly those; a case without them must fail with the error
// text, so a row fills in one or the other.
struct ReadCase {
    std::string name;
    std::string content;
    std::optional<VantrelSettings> settings;  // when it reads
    std::string error;                        // else the text after "could not parse <path>: " etc.
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class SettingsDocumentRead : public ::testing::TestWithParam<ReadCase> {};

// Each case writes its bytes to a new folder and reads them back through the public function, so
// the file access and the parsing are tested together.
TEST_P(SettingsDocumentRead, ReadsOrFailsWithTheText) {
    const TempDir dir{"settings-document"};
    const auto path = dir.path() / "settings.json";
    write_file(path, GetParam().content);
    const auto read = read_settings_document(path);
    if (GetParam().settings) {
        // Stops here on a failed read, with its message, because the next line dereferences the
        // result.
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, *GetParam().settings);
    } else {
        ASSERT_FALSE(read);
        std::string expected = GetParam().error;
        // The table is built before the temporary folder exists, so its texts hold {path} where
        // the real path belongs. Each pass replaces the 6 characters of that mark; the loop ends
        // because the path does not contain the mark itself.
        for (auto at = expected.find("{path}"); at != std::string::npos; at = expected.find("{path}"))
            expected.replace(at, 6, path.string());
        EXPECT_EQ(read.error().message, expected);
    }
}

// Unicode spaces count as blank although JSON itself does not allow them as white space. Columns
// start at 1 and point at the last character read: in the missing_version case the closing brace
// is character 15. A wrong version has its own message without a position, but 4294967296, one
// more than a u32 holds, already fails as a parse error. The invalid byte in the last case comes
// after a complete document and is reported as a read failure, not as trailing characters.
INSTANTIATE_TEST_SUITE_P(
    Contents, SettingsDocumentRead,
    ::testing::Values(
        ReadCase{"empty", "", VantrelSettings{}},
        ReadCase{"white_space", " \n\t\r\n", VantrelSettings{}},
        ReadCase{"unicode_white_space", "\u00a0\u2003\u3000\n", VantrelSettings{}},
        ReadCase{"full", R"({"version":1,"settings":{"autostart":true,"minimized":true,"lastSaved":1700000000}})",
                 VantrelSettings{true, true, 1700000000}},
        ReadCase{"written_form", "{\n  \"version\": 1,\n  \"settings\": {\n    \"autostart\": false,\n"
                                 "    \"minimized\": true,\n    \"lastSaved\": null\n  }\n}\n",
                 VantrelSettings{false, true, std::nullopt}},
        ReadCase{"missing_members_default", R"({"version":1,"settings":{"autostart":true}})",
                 VantrelSettings{true, false, std::nullopt}},
        ReadCase{"extra_members_ignored", R"({"theme":"dark","version":1,"settings":{"minimized":true,"x":[1]}})",
                 VantrelSettings{false, true, std::nullopt}},
        ReadCase{"array_forms", R"([1,[true,false,42]])", VantrelSettings{true, false, 42}},
        ReadCase{"array_form_trailing_values_optional", R"([1,[true]])", VantrelSettings{true, false, std::nullopt}},
        ReadCase{"version_2", R"({"version":2,"settings":{}})", std::nullopt,
                 "unsupported settings version 2 in {path}"},
        ReadCase{"version_0", R"({"version":0,"settings":{}})", std::nullopt,
                 "unsupported settings version 0 in {path}"},
        ReadCase{"missing_version", R"({"settings":{}})", std::nullopt,
                 "could not parse {path}: missing field `version` at line 1 column 15"},
        ReadCase{"missing_settings", R"({"version":1})", std::nullopt,
                 "could not parse {path}: missing field `settings` at line 1 column 13"},
        ReadCase{"duplicate_member", R"({"version":1,"settings":{"minimized":true,"minimized":false}})", std::nullopt,
                 "could not parse {path}: duplicate field `minimized` at line 1 column 59"},
        ReadCase{"wrong_type", R"({"version":1,"settings":{"autostart":"yes"}})", std::nullopt,
                 "could not parse {path}: invalid type: string \"yes\", expected a boolean at line 1 column 42"},
        ReadCase{"document_of_wrong_type", "5", std::nullopt,
                 "could not parse {path}: invalid type: integer `5`, expected struct SettingsDocument at line 1 "
                 "column 1"},
        ReadCase{"settings_of_wrong_type", R"({"version":1,"settings":true})", std::nullopt,
                 "could not parse {path}: invalid type: boolean `true`, expected struct VantrelSettings at line 1 "
                 "column 28"},
        ReadCase{"negative_last_saved", R"({"version":1,"settings":{"lastSaved":-1}})", std::nullopt,
                 "could not parse {path}: invalid value: integer `-1`, expected u64 at line 1 column 39"},
        ReadCase{"version_beyond_u32", R"({"version":4294967296,"settings":{}})", std::nullopt,
                 "could not parse {path}: invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
        ReadCase{"trailing_characters", R"({"version":1,"settings":{}} x)", std::nullopt,
                 "could not parse {path}: trailing characters at line 1 column 29"},
        ReadCase{"not_utf8", "{\"version\":1,\"settings\":{}}\xff", std::nullopt,
                 "could not read {path}: stream did not contain valid UTF-8"}));

// The table above is listed as Contents/SettingsDocumentRead, so a test filter for the plain suite
// name runs this test and the next one but not the table.
TEST(SettingsDocumentRead, NothingAtThePathReadsAsTheDefaults) {
    const TempDir dir{"settings-document"};
    // The folder is missing as well as the file, as on a first start; neither counts as an error.
    const auto read = read_settings_document(dir.path() / "absent" / "settings.json");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, VantrelSettings{});
}

// Only a missing path gives the defaults. Something that is there but cannot be read is an error,
// so the caller can tell it from a first start.
TEST(SettingsDocumentRead, AFolderAtThePathCannotBeRead) {
    const TempDir dir{"settings-document"};
    const auto path = dir.path() / "settings.json";
    std::filesystem::create_directory(path);
    const auto read = read_settings_document(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, "could not read " + path.string() + ": Is a directory (os error 21)");
}

TEST(SettingsDocumentWrite, CreatesTheFolderAndReadsBackWhatItWrote) {
    const TempDir dir{"settings-document"};
    // Two folder levels are missing, so the write has to create the whole chain and not just the
    // last folder.
    const auto path = dir.path() / "data" / "Vantrel" / "settings.json";
    const VantrelSettings settings{.autostart = true, .minimized = false, .last_saved = 1712345678};
    ASSERT_TRUE(write_settings_document(path, settings));
    EXPECT_EQ(read_file(path), format_settings_document(settings));
    const auto read = read_settings_document(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, settings);
    // Only the file is left in the folder: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST(SettingsDocumentWrite, ReplacesAnUnparsableFileAndDropsUnknownMembers) {
    const TempDir dir{"settings-document"};
    const auto path = dir.path() / "settings.json";
    // The outer object is never closed, which makes the file unparsable; the read below confirms
    // that before the write is tried.
    write_file(path, R"({"version":1,"settings":{},"extra":true)");
    ASSERT_FALSE(read_settings_document(path));
    ASSERT_TRUE(write_settings_document(path, {.minimized = true}));
    // The whole file is compared: nothing of the old content, the extra member included, is merged
    // into the new one.
    EXPECT_EQ(read_file(path), format_settings_document({.minimized = true}));
}

TEST(SettingsDocumentWrite, FailsWithTheTextOfTheStepThatFailed) {
    const TempDir dir{"settings-document"};
    {
        // A bare file name has an empty parent path. The write refuses it, so no settings file
        // lands in the working directory.
        const auto written = write_settings_document("settings.json", {});
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, "settings path has no parent directory");
    }
    {
        // A regular file in the middle of the path makes creating the folder below it fail, so the
        // message names that folder and not settings.json.
        write_file(dir.path() / "blocker", "a file where a folder should be");
        const auto parent = dir.path() / "blocker" / "Vantrel";
        const auto written = write_settings_document(parent / "settings.json", {});
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, "could not create " + parent.string() + ": Not a directory (os error 20)");
    }
    {
        // The parent exists, so the folder step passes and the failure comes from putting the file
        // in place. The message names the requested path, not the temporary file.
        const auto path = dir.path() / "folder";
        std::filesystem::create_directories(path / "inside");
        const auto written = write_settings_document(path, {});
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message, "could not write " + path.string() + ": Is a directory (os error 21)");
    }
}

}  // namespace
}  // namespace vantrel::settings
