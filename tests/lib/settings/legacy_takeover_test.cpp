// Taking over a legacy edition's settings: which file is taken, what is written, what the
// login items are asked, and when nothing happens at all.
#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/settings/legacy_takeover.h"
#include "lib/settings/settings_document.h"
#include "lib/settings/settings_paths.h"
#include "lib/temp_home.h"
#include "recording_login_items.h"
#include "support/file_contents.h"

namespace vantrel::settings {
namespace {

using test_support::read_file;
using vantrel::testing::TempDir;
using test_support::TempHome;
using test_support::write_file;

// The two times differ so that the last-saved value in the result shows which legacy file was
// taken.
constexpr std::int64_t kFirstMtime = 1600000000;
constexpr std::int64_t kSecondMtime = 1650000000;

// Sets the access and the modification time alike. A failed assertion leaves only this helper: the
// test is marked as failed but carries on.
void set_mtime(const std::filesystem::path& path, std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// No content means no file, while an empty string makes an empty file; the cases need both. The
// time is set last because writing would replace it with the current one.
void put(const std::filesystem::path& path, const std::optional<std::string>& content, std::int64_t mtime) {
    if (!content) return;
    std::filesystem::create_directories(path.parent_path());
    write_file(path, *content);
    set_mtime(path, mtime);
}

// One starting state and its full outcome: the two legacy files, the settings expected afterwards
// and the login item calls in order.
struct TakeoverCase {
    std::string name;
    std::optional<std::string> first;   // absent: no file
    std::optional<std::string> second;
    std::optional<VantrelSettings> written;  // absent: no settings file afterwards
    std::vector<std::string> login_calls;
};

void PrintTo(const TakeoverCase& c, std::ostream* os) { *os << c.name; }

class LegacyTakeover : public ::testing::TestWithParam<TakeoverCase> {};

// Finding nothing to take over also counts as success, so the result is asserted for every case,
// and the file and the calls tell the outcomes apart.
TEST_P(LegacyTakeover, TakesTheFirstLegacyFileThatHoldsSettings) {
    const TempDir dir{"legacy-takeover"};
    const auto paths = settings_paths_in(dir.path());
    put(paths.legacy[0], GetParam().first, kFirstMtime);
    put(paths.legacy[1], GetParam().second, kSecondMtime);
    RecordingLoginItems login;

    ASSERT_TRUE(migrate_legacy_settings(paths.current, paths.legacy, login));

    if (GetParam().written) {
        // Compares against the formatter's own output, so the file must match byte for byte,
        // including the last-saved value.
        EXPECT_EQ(read_file(paths.current), format_settings_document(*GetParam().written));
    } else {
        EXPECT_FALSE(std::filesystem::exists(paths.current));
    }
    // An empty list matters as much as a full one: when nothing is taken over, the login items
    // must be left alone.
    EXPECT_EQ(login.calls, GetParam().login_calls);
    // The legacy files stay as they were.
    if (GetParam().first) {
        EXPECT_EQ(read_file(paths.legacy[0]), *GetParam().first);
    }
    if (GetParam().second) {
        EXPECT_EQ(read_file(paths.legacy[1]), *GetParam().second);
    }
}

// In the blank_first case the first file holds only white space, so the second is used: autostart
// is true, the absent minimized becomes false, and the last-saved value is 1650000000 from the
// second file's time. A "lastSaved" member inside a legacy file is ignored in favour of that time.
// An autostart of false still leads to a "disable" call.
INSTANTIATE_TEST_SUITE_P(
    Files, LegacyTakeover,
    ::testing::Values(
        TakeoverCase{"no_legacy_file", std::nullopt, std::nullopt, std::nullopt, {}},
        TakeoverCase{"first_only",
                     R"({"autostart":true,"minimized":true})",
                     std::nullopt,
                     VantrelSettings{true, true, kFirstMtime},
                     {"enable", "disable legacy"}},
        TakeoverCase{"first_wins_over_second",
                     R"({"autostart":false,"minimized":true})",
                     R"({"autostart":true,"minimized":false})",
                     VantrelSettings{false, true, kFirstMtime},
                     {"disable", "disable legacy"}},
        TakeoverCase{"blank_first_gives_way_to_second",
                     " \n\t ",
                     R"({"autostart":true})",
                     VantrelSettings{true, false, kSecondMtime},
                     {"enable", "disable legacy"}},
        TakeoverCase{"empty_first_and_no_second", "", std::nullopt, std::nullopt, {}},
        TakeoverCase{"second_only_in_array_form",
                     std::nullopt,
                     "[true, true]",
                     VantrelSettings{true, true, kSecondMtime},
                     {"enable", "disable legacy"}},
        TakeoverCase{"unknown_members_ignored",
                     R"({"autostart":true,"theme":"dark","lastSaved":5})",
                     std::nullopt,
                     VantrelSettings{true, false, kFirstMtime},
                     {"enable", "disable legacy"}}));

// Minus 86400 seconds is one day before the epoch. The settings are still taken over, and just the
// last-saved value is left out.
TEST(LegacyTakeoverFile, AModificationTimeBefore1970GivesNoLastSaved) {
    const TempDir dir{"legacy-takeover"};
    const auto paths = settings_paths_in(dir.path());
    put(paths.legacy[0], R"({"minimized":true})", -86400);
    RecordingLoginItems login;
    ASSERT_TRUE(migrate_legacy_settings(paths.current, paths.legacy, login));
    EXPECT_EQ(read_file(paths.current), format_settings_document({.minimized = true, .last_saved = std::nullopt}));
}

// A folder is treated like a missing file rather than a read error, so the search goes on to the
// second path.
TEST(LegacyTakeoverFile, AFolderAtALegacyPathIsPassedOver) {
    const TempDir dir{"legacy-takeover"};
    const auto paths = settings_paths_in(dir.path());
    std::filesystem::create_directories(paths.legacy[0]);
    put(paths.legacy[1], R"({"autostart":true})", kSecondMtime);
    RecordingLoginItems login;
    ASSERT_TRUE(migrate_legacy_settings(paths.current, paths.legacy, login));
    EXPECT_EQ(read_file(paths.current), format_settings_document({.autostart = true, .last_saved = kSecondMtime}));
}

// The mere presence of the current file decides, and its content is not judged. It stays byte for
// byte as it was, and no login item is touched.
TEST(LegacyTakeoverFile, AnExistingSettingsFileEvenUnparsableStopsTheTakeOver) {
    const TempDir dir{"legacy-takeover"};
    const auto paths = settings_paths_in(dir.path());
    put(paths.current, "{not json", kFirstMtime);
    put(paths.legacy[0], R"({"autostart":true})", kFirstMtime);
    RecordingLoginItems login;
    ASSERT_TRUE(migrate_legacy_settings(paths.current, paths.legacy, login));
    EXPECT_EQ(read_file(paths.current), "{not json");
    EXPECT_TRUE(login.calls.empty());
}

// The two error fields at the end may be left out of a case; they are then empty, and the
// recording login items report no failure.
struct FailureCase {
    std::string name;
    std::string first;
    std::string second;
    std::string error;  // "{first}" stands for the first legacy file's path
    // Tells failures before the settings file is written from those after it, since a later
    // failure does not remove the file.
    bool file_written;
    std::vector<std::string> login_calls;
    std::optional<std::string> configure_error;
    std::optional<std::string> legacy_error;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LegacyTakeoverFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LegacyTakeoverFailure, StopsWithTheTextAndLeavesWhatWasDone) {
    const TempDir dir{"legacy-takeover"};
    const auto paths = settings_paths_in(dir.path());
    put(paths.legacy[0], GetParam().first, kFirstMtime);
    put(paths.legacy[1], GetParam().second, kSecondMtime);
    RecordingLoginItems login;
    // Set before the run, so that the login item step fails with exactly this text.
    login.configure_error = GetParam().configure_error;
    login.legacy_error = GetParam().legacy_error;

    const auto migrated = migrate_legacy_settings(paths.current, paths.legacy, login);

    ASSERT_FALSE(migrated);
    std::string expected = GetParam().error;
    // The temporary folder's path is known only at run time, so the placeholder, 7 characters
    // long, is replaced here. Texts from the login items have no placeholder and stay as they are.
    if (const auto at = expected.find("{first}"); at != std::string::npos)
        expected.replace(at, 7, paths.legacy[0].string());
    EXPECT_EQ(migrated.error().message, expected);
    EXPECT_EQ(std::filesystem::exists(paths.current), GetParam().file_written);
    // The call that fails is recorded as well, so a list ending in "enable" means that the legacy
    // clean-up was never asked for.
    EXPECT_EQ(login.calls, GetParam().login_calls);
}

// A bad first file ends the run even when the second is valid, whereas a blank one gives way to
// it. Columns point at the end of the offending value: in the "yes" case the key takes 2 to 12,
// the colon 13 and the string 14 to 18. The last two cases show the order: write the settings, set
// the login item, then remove the legacy items. After either failure the settings file exists, so
// another run would not take over again.
INSTANTIATE_TEST_SUITE_P(
    Failures, LegacyTakeoverFailure,
    ::testing::Values(
        FailureCase{"unreadable_first_second_not_tried", "\xff\xfe", R"({"autostart":true})",
                    "could not read legacy settings {first}: stream did not contain valid UTF-8", false, {}},
        FailureCase{"unparsable_first", R"({"autostart":"yes"})", R"({"autostart":true})",
                    "could not parse legacy settings {first}: invalid type: string \"yes\", expected a boolean at "
                    "line 1 column 18",
                    false, {}},
        FailureCase{"duplicate_member", R"({"autostart":true,"autostart":false})", "",
                    "could not parse legacy settings {first}: duplicate field `autostart` at line 1 column 35", false,
                    {}},
        FailureCase{"wrong_record_type", "\"on\"", "",
                    "could not parse legacy settings {first}: invalid type: string \"on\", expected struct "
                    "LegacySettings at line 1 column 4",
                    false, {}},
        FailureCase{"login_item_fails_after_the_write", R"({"autostart":true})", "", "could not enable OS startup: x",
                    true, {"enable"}, "could not enable OS startup: x"},
        FailureCase{"legacy_items_fail_last", R"({"autostart":true})", "",
                    "could not disable legacy OS startup vantrel_environment_mananger: y", true,
                    {"enable", "disable legacy"}, std::nullopt,
                    "could not disable legacy OS startup vantrel_environment_mananger: y"}));

// The temporary home keeps the lookup away from the user's real data folder. The order of the
// legacy paths is part of the rule, because the takeover tries index 0 first.
TEST(SettingsPaths, LiveUnderTheUsersDataFolder) {
    const TempHome home;
    const auto paths = settings_paths();
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->current, home.data() / "Vantrel" / "settings.json");
    EXPECT_EQ(paths->legacy[0], home.data() / "Vantrel Environment Manager" / "settings.json");
    EXPECT_EQ(paths->legacy[1], home.data() / "Mirandel Environment Manager" / "settings.json");
}

}  // namespace
}  // namespace vantrel::settings
