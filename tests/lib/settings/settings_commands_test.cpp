// settings_get, settings_save, the reply's text, and what the set-up step learns at start.
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/login_items/autostart_login_items.h"
#include "lib/settings/settings_at_start.h"
#include "lib/settings/settings_commands.h"
#include "lib/settings/settings_document.h"
#include "lib/settings/settings_paths.h"
#include "lib/temp_home.h"
#include "recording_login_items.h"
#include "support/file_contents.h"

namespace vantrel::settings {
namespace {

using namespace std::chrono_literals;
using test_support::read_file;
using vantrel::testing::TempDir;
using test_support::TempHome;
using test_support::write_file;

// Runs the get and save commands against a settings file in a temporary folder, with login items
// that only record their calls. A save goes through the login item first, then the clock, then the
// file, and the failure tests fix that order by checking what has already changed when each step
// fails. The start-up tests put a file in place, then check the splash decision and the login item
// calls that follow from it. The last test swaps the recorder for the real autostart item and
// looks at the files on disk.
std::chrono::system_clock::time_point at_seconds(std::int64_t seconds) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

// The reply is compared as exact text, so member order, the missing white space and null for a
// file never saved are all fixed. The application version is spelled out here too and has to
// change with the one the view reports.
TEST(SettingsView, IsWrittenCompactlyInItsOrder) {
    EXPECT_EQ(serialize_settings_view(settings_view_of({})),
              R"({"autostart":false,"minimized":false,"lastSaved":null,"applicationVersion":"1.0.4"})");
    EXPECT_EQ(serialize_settings_view(settings_view_of({.autostart = true, .minimized = true, .last_saved = 7})),
              R"({"autostart":true,"minimized":true,"lastSaved":7,"applicationVersion":"1.0.4"})");
}

class SettingsCommands : public ::testing::Test {
protected:
    // Declared before the manager, whose path is built from it: members are initialised in this
    // order. The "Vantrel" folder is not created here, so tests can tell whether a command made
    // it.
    TempDir dir{"settings-commands"};
    SettingsManager manager{dir.path() / "Vantrel" / "settings.json"};
    RecordingLoginItems login;
};

TEST_F(SettingsCommands, GetWithoutAFileRepliesTheDefaultsAndCreatesNothing) {
    const auto view = settings_get(manager);
    ASSERT_TRUE(view);
    EXPECT_EQ(*view, settings_view_of({}));
    // Checks the folder rather than the file, so a get that merely prepared the folder would fail
    // as well.
    EXPECT_FALSE(std::filesystem::exists(manager.path().parent_path()));
}

// The old file cannot be read, yet the save succeeds: a save does not depend on the content it
// replaces, which is how a user gets past an unsupported file.
TEST_F(SettingsCommands, GetFailsWithTheReadErrorUntilASaveReplacesTheFile) {
    std::filesystem::create_directories(manager.path().parent_path());
    write_file(manager.path(), R"({"version":2,"settings":{}})");
    const auto before = settings_get(manager);
    ASSERT_FALSE(before);
    EXPECT_EQ(before.error().message, "unsupported settings version 2 in " + manager.path().string());

    ASSERT_TRUE(settings_save_at(manager, {.autostart = false, .minimized = true}, login, at_seconds(100)));
    const auto after = settings_get(manager);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, settings_view_of({.minimized = true, .last_saved = 100}));
}

TEST_F(SettingsCommands, SaveAppliesTheLoginItemWritesTheFileAndRepliesWhatItWrote) {
    // The extra 999 ms show that the stamp is cut down to whole seconds: 1700000000.999 is stored
    // as 1700000000, where rounding would give 1700000001.
    const auto view = settings_save_at(manager, {.autostart = true, .minimized = false}, login,
                                       at_seconds(1700000000) + 999ms);
    ASSERT_TRUE(view);
    const VantrelSettings written{.autostart = true, .minimized = false, .last_saved = 1700000000};
    EXPECT_EQ(*view, settings_view_of(written));
    // The reply and the file are both compared with the same value, so the time returned must be
    // the time written.
    EXPECT_EQ(read_file(manager.path()), format_settings_document(written));
    EXPECT_EQ(login.calls, std::vector<std::string>{"enable"});
}

TEST_F(SettingsCommands, SaveWithTheRealClockStampsTheTimeOfTheSave) {
    // The two readings bracket the save in whole seconds. Both bounds are inclusive because all
    // three often fall within the same second.
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const auto view = settings_save(manager, {.autostart = false, .minimized = false}, login);
    const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->last_saved);
    // The stored time is unsigned, so the signed count is cast to keep the comparison between like
    // types.
    EXPECT_GE(*view->last_saved, static_cast<std::uint64_t>(before));
    EXPECT_LE(*view->last_saved, static_cast<std::uint64_t>(after));
    EXPECT_EQ(login.calls, std::vector<std::string>{"disable"});
}

TEST_F(SettingsCommands, ALoginItemFailureWritesNothing) {
    std::filesystem::create_directories(manager.path().parent_path());
    // The stored values differ from the requested ones in every field (minimized on against off,
    // autostart off against on, 5 against 10), so even a partial write would show in the
    // comparison below.
    write_file(manager.path(), format_settings_document({.minimized = true, .last_saved = 5}));
    login.configure_error = "could not enable OS startup: app path doesn't exist: /gone";
    const auto view = settings_save_at(manager, {.autostart = true, .minimized = false}, login, at_seconds(10));
    ASSERT_FALSE(view);
    EXPECT_EQ(view.error().message, "could not enable OS startup: app path doesn't exist: /gone");
    EXPECT_EQ(read_file(manager.path()), format_settings_document({.minimized = true, .last_saved = 5}));
}

TEST_F(SettingsCommands, AClockBefore1970FailsAfterTheLoginItemWasChanged) {
    // One second before the epoch has no unsigned stamp, so the save fails instead of wrapping
    // round; the error gives the distance in nanoseconds, 1 s being 1000000000 ns.
    const auto view = settings_save_at(manager, {.autostart = true, .minimized = false}, login, at_seconds(-1));
    ASSERT_FALSE(view);
    EXPECT_EQ(view.error().message,
              "system clock is before the Unix epoch: the clock reads 1000000000 ns before 1970-01-01 00:00:00 UTC");
    // Just the one call: the login item stays enabled after the failure and is not switched back.
    EXPECT_EQ(login.calls, std::vector<std::string>{"enable"});
    EXPECT_FALSE(std::filesystem::exists(manager.path()));
}

TEST_F(SettingsCommands, AWriteFailureIsTheReplyAfterTheLoginItemWasChanged) {
    // Creating a folder below the settings path turns settings.json itself into a folder, which
    // the new file cannot replace.
    std::filesystem::create_directories(manager.path() / "occupied");
    const auto view = settings_save_at(manager, {.autostart = false, .minimized = false}, login, at_seconds(10));
    ASSERT_FALSE(view);
    EXPECT_EQ(view.error().message, "could not write " + manager.path().string() + ": Is a directory (os error 21)");
    EXPECT_EQ(login.calls, std::vector<std::string>{"disable"});
}

// One start: what is at the path, and the splash decision and login item calls it must lead to.
// The error comes last so that rows without one can leave it out.
struct StartCase {
    std::string name;
    std::optional<std::string> content;  // absent: no file; "<folder>": a folder at the path
    bool show_splash;
    std::vector<std::string> login_calls;
    std::optional<std::string> configure_error;
};

// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class SettingsAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SettingsAtStart, ReappliesTheLoginItemAndDecidesOnTheSplashWindow) {
    const TempDir dir{"settings-commands"};
    const auto path = dir.path() / "settings.json";
    // An absent content compares unequal to the text, so the first-start case falls through both
    // branches and leaves the path empty.
    if (GetParam().content == "<folder>")
        std::filesystem::create_directory(path);
    else if (GetParam().content)
        write_file(path, *GetParam().content);
    RecordingLoginItems login;
    login.configure_error = GetParam().configure_error;
    // True means the splash window is shown.
    EXPECT_EQ(load_settings_at_start(path, login), GetParam().show_splash);
    EXPECT_EQ(login.calls, GetParam().login_calls);
}

// A missing file and a blank one both show the splash, but only the blank one counts as read
// settings, so it alone applies the default and disables the login item. Content that cannot be
// read leaves the login item untouched. In the last case disabling fails, yet the file's minimized
// setting still hides the splash.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsAtStart,
    ::testing::Values(StartCase{"first_start", std::nullopt, true, {}},
                      StartCase{"minimized", format_settings_document({.autostart = true, .minimized = true}), false,
                                {"enable"}},
                      StartCase{"not_minimized", format_settings_document({}), true, {"disable"}},
                      StartCase{"blank_file", "  \n", true, {"disable"}},
                      StartCase{"unparsable", "{", true, {}},
                      StartCase{"folder_at_the_path", "<folder>", true, {}},
                      StartCase{"login_item_failure_ignored", format_settings_document({.minimized = true}), false,
                                {"disable"}, "could not disable OS startup: boom"}));

TEST(SettingsAtStartMinimized, TrueOnlyWhenTheFileReadsAndSaysSo) {
    const TempDir dir{"settings-commands"};
    const auto path = dir.path() / "settings.json";
    EXPECT_FALSE(settings_say_minimized(path));
    write_file(path, format_settings_document({.minimized = true}));
    EXPECT_TRUE(settings_say_minimized(path));
    // The outer brace is never closed, so the answer is false although minimized is set to true in
    // the part before the error.
    write_file(path, R"({"version":1,"settings":{"minimized":true})");
    EXPECT_FALSE(settings_say_minimized(path));
}

// With the real login items: the autostart file follows what each save asked for.
TEST(SettingsSaveWithAutostart, TheAutostartFileFollowsEverySave) {
    // Has to exist before settings_paths is called, so that the data and config folders in use are
    // the temporary ones and not the user's own.
    const TempHome home;
    const auto executable = home.root() / "bin" / "vantrel";
    std::filesystem::create_directories(executable.parent_path());
    // An empty file is enough, as the test never runs the program.
    write_file(executable, "");
    login_items::AutostartLoginItems login({.executable = executable});
    const auto paths = settings_paths();
    ASSERT_TRUE(paths);
    const SettingsManager manager(paths->current);
    const auto item = home.config() / "autostart" / "vantrel.desktop";

    // Neither this test nor TempHome creates the data or config folders, so a first save on a
    // fresh home is covered too.
    ASSERT_TRUE(settings_save(manager, {.autostart = true, .minimized = true}, login));
    EXPECT_TRUE(std::filesystem::is_regular_file(item));
    EXPECT_TRUE(std::filesystem::is_regular_file(home.data() / "Vantrel" / "settings.json"));

    ASSERT_TRUE(settings_save(manager, {.autostart = false, .minimized = true}, login));
    EXPECT_FALSE(std::filesystem::exists(item));
    // Saving "off" again deletes an item that is no longer there: no error.
    ASSERT_TRUE(settings_save(manager, {.autostart = false, .minimized = false}, login));
}

}  // namespace
}  // namespace vantrel::settings
