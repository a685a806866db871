// Debug mode's log file: where it goes, its name and modes, its lines and its filter.
#include "main/debug_log.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "main/trace_log.h"
#include "support/temp_dir.h"

namespace tuiostrel {
namespace {

namespace fs = std::filesystem;
using trace::Level;

// 2025-06-01 14:03:59 UTC
const auto kStart = std::chrono::system_clock::time_point(std::chrono::seconds(1748786639));

// Called while the log is still installed and without any flush, so the tests depend on each line
// having reached the file when the trace macro returns. A file that cannot be opened reads as
// empty text.
std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. If stat fails, the expectation reports it and the mode is 0.
mode_t mode_of(const fs::path& path) {
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A private data folder, UTC as local time, the filter variable and the installed log put back.
class DebugLogTest : public ::testing::Test {
protected:
    // The values are copied at once, since a later setenv may invalidate what getenv returned. The
    // log file is named by local time, so UTC makes the name predictable. The installed log
    // belongs to the whole process, and one left from an earlier test would make start() fail.
    void SetUp() override {
        if (const char* value = std::getenv("SPDLOG_LEVEL")) saved_filter_ = value;
        if (const char* value = std::getenv("TZ")) saved_tz_ = value;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        trace::uninstall_for_tests();
    }
    // start() can itself set SPDLOG_LEVEL for the whole process, so without this step one test's
    // filter would reach the next.
    void TearDown() override {
        trace::uninstall_for_tests();
        restore("SPDLOG_LEVEL", saved_filter_);
        restore("TZ", saved_tz_);
        ::tzset();
    }
    // Keeps an unset variable apart from an empty one. The difference matters: the filter cases
    // below expect everything to be written when it is unset and neither event when it is empty.
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    // The start time is fixed, so repeated calls ask for the same file name.
    std::expected<fs::path, DebugLogFailure> start() { return start_debug_log({.data_home = dir_.path(), .now = kStart}); }

    vantrel::testing::TempDir dir_{"ostrel-log"};
    std::optional<std::string> saved_filter_;
    std::optional<std::string> saved_tz_;
};

TEST_F(DebugLogTest, OneFileNamedByTheStartTimeInPrivateFolders) {
    ::unsetenv("SPDLOG_LEVEL");
    // The old mask is put back before the first ASSERT, which would leave the test on failure and
    // keep the mask at 0 for the rest of the process.
    mode_t old_mask = ::umask(0);  // the modes must not rely on the user's mask
    auto file = start();
    ::umask(old_mask);
    ASSERT_TRUE(file) << file.error().error.message;
    EXPECT_EQ(*file, dir_ / "ostrelterm" / "log" / "2025-06-01-14-03-59.log");
    EXPECT_TRUE(fs::is_regular_file(*file));  // even before anything is written
    EXPECT_EQ(mode_of(*file), 0600u);
    EXPECT_EQ(mode_of(dir_ / "ostrelterm"), 0700u);
    EXPECT_EQ(mode_of(dir_ / "ostrelterm" / "log"), 0700u);
    EXPECT_STREQ(std::getenv("SPDLOG_LEVEL"), "trace");  // set for the whole process
}

// Fields follow the message as key=value, and the log.target field does not appear in the line.
// With an empty message the line begins directly with its first field. An event whose first
// argument is false writes nothing.
TEST_F(DebugLogTest, EachEventIsOneLineInTheFixedFormat) {
    ::unsetenv("SPDLOG_LEVEL");
    auto file = start();
    ASSERT_TRUE(file);
    TUIOSTREL_TRACE(true, Level::info, "Starting application");
    TUIOSTREL_TRACE(true, Level::debug, "Fetch data request", {{"url", "http://h/x"}, {"form", "{}"}, {"log.target", "x"}});
    TUIOSTREL_TRACE(true, Level::debug, "", {{"result", "\"{}\""}});
    TUIOSTREL_TRACE(false, Level::info, "not in debug mode");

    std::string text = read_text(*file);
    // Level names are padded on the left to five characters, hence the space in " INFO" and "
    // WARN". The source path starts below the tests folder, so moving or renaming this file means
    // changing the expression.
    const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z (TRACE|DEBUG| INFO| WARN|ERROR) )"
                          R"(terminal-client/main/debug_log_test\.cpp:\d+: ([^\n]*)\n)");
    std::vector<std::string> messages;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        messages.push_back((*it)[1].str() + "|" + (*it)[2].str());
    EXPECT_EQ(messages, (std::vector<std::string>{" INFO|Starting application",
                                                  "DEBUG|Fetch data request url=http://h/x form={}",
                                                  "DEBUG|result=\"{}\""}))
        << text;
    // The regex iterator passes over text that does not match, so this count is what reveals an
    // extra or malformed line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    // No terminal colour sequences may end up in the file.
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// In variable, no value means that SPDLOG_LEVEL is unset, which is a different case from an empty
// string.
struct FilterCase {
    const char* label;
    std::optional<std::string> variable;
    bool info_written;
    bool debug_written;
};

// Joins the parameter to the existing fixture, so the environment and the log are saved and put
// back around each case.
class DebugLogFilter : public DebugLogTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(DebugLogFilter, ComesFromTheEnvironment) {
    restore("SPDLOG_LEVEL", GetParam().variable);
    auto file = start();
    ASSERT_TRUE(file);
    TUIOSTREL_TRACE(true, Level::info, "info event");
    TUIOSTREL_TRACE(true, Level::debug, "debug event");
    std::string text = read_text(*file);
    EXPECT_EQ(text.find("info event") != std::string::npos, GetParam().info_written) << text;
    EXPECT_EQ(text.find("debug event") != std::string::npos, GetParam().debug_written) << text;
}

// OurTarget writes both events although its general level is warn, because the more specific
// directive applies to them. OtherTarget names only a foreign target and so gives these events no
// level. An invalid directive is dropped by itself, leaving info in force in InvalidSkipped. A
// value that is not valid text acts like an unset variable.
INSTANTIATE_TEST_SUITE_P(Filters, DebugLogFilter,
                         ::testing::Values(FilterCase{"Unset", std::nullopt, true, true},
                                         FilterCase{"Info", "info", true, false},
                                         FilterCase{"Error", "error", false, false},
                                         FilterCase{"Empty", "", false, false},
                                         FilterCase{"OurTarget", "warn,tuiostrel::api=debug", true, true},
                                         FilterCase{"OtherTarget", "tov=trace", false, false},
                                         FilterCase{"InvalidSkipped", "a=b=c,info", true, false},
                                         FilterCase{"NothingValid", "x=nonsense", false, false},
                                         FilterCase{"NotText", "\xff", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// The log has to be uninstalled in between, or the second start would be refused. Finding both
// lines in order shows that the file is appended to, not truncated.
TEST_F(DebugLogTest, TwoStartsInOneSecondShareTheFile) {
    auto first = start();
    ASSERT_TRUE(first);
    TUIOSTREL_TRACE(true, Level::info, "first start");
    trace::uninstall_for_tests();
    auto second = start();
    ASSERT_TRUE(second);
    TUIOSTREL_TRACE(true, Level::info, "second start");
    EXPECT_EQ(*first, *second);
    std::string text = read_text(*second);
    EXPECT_LT(text.find("first start"), text.find("second start"));
}

// A regular file has the name of the needed folder, so creating the log folder below it fails with
// ENOTDIR, which is 20 on Linux.
TEST_F(DebugLogTest, AFileWhereTheAppFolderBelongsFailsTheFolderStep) {
    std::ofstream(dir_ / "ostrelterm") << "in the way";
    auto file = start();
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, DebugLogFailure::Kind::create_folder);
    EXPECT_EQ(file.error().error.message, "Not a directory (os error 20)");
}

TEST_F(DebugLogTest, AFileThatCannotBeOpenedIsFatal) {
    // A directory takes the log file's own name. Its parent folders exist, so the folder step
    // succeeds and the failure comes from opening the file.
    fs::create_directories(dir_ / "ostrelterm" / "log" / "2025-06-01-14-03-59.log");
    auto file = start();
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, DebugLogFailure::Kind::open_file);
}

TEST_F(DebugLogTest, ASecondInstallIsRefused) {
    ASSERT_TRUE(start());
    // One second later gives a different file name, so the refusal can only concern the log that
    // is already installed.
    auto again = start_debug_log({.data_home = dir_.path(), .now = kStart + std::chrono::seconds(1)});
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, DebugLogFailure::Kind::already_installed);
    EXPECT_EQ(again.error().error.message, "failed to set global default subscriber");
}

// Spaces around a directive are trimmed, also in the warning. A target covers the names below it,
// so tuiostrel=trace decides for tuiostrel::api while info remains for the others. Empty
// directives are skipped without a warning, and when none is left the level is error.
TEST(TraceLogFilter, SkipsInvalidDirectivesWithAWarningAndFallsBackToErrors) {
    std::string warnings;
    auto filter = trace::filter_from_text(" info , x=y=z ,tuiostrel=trace", warnings);
    EXPECT_EQ(filter.level_for("tuiostrel::api"), Level::trace);
    EXPECT_EQ(filter.level_for("other"), Level::info);
    EXPECT_EQ(warnings, "warning: invalid filter directive `x=y=z` ignored\n");

    warnings.clear();
    auto fallback = trace::filter_from_text(",,", warnings);
    EXPECT_EQ(fallback.level_for("tuiostrel::api"), Level::error);
    EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace tuiostrel
