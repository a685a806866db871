// The user's folders: XDG variables count only when absolute, and the home folder falls
// back to the account record when HOME is empty or unset.
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "base/paths/xdg.h"
#include "base/scoped_env.h"

namespace vantrel::paths {
namespace {

using vantrel::test_support::ScopedEnv;

// Computes the expected fallback on its own from the password database. getpwuid gives null when
// the user id has no record, and then "/" is expected.
std::filesystem::path account_home() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

// An absent value removes the variable and "" sets it to nothing; both must lead to the default
// below HOME.
struct DataHomeCase {
    std::optional<std::string> xdg_data_home;
    std::string expected;
};

void PrintTo(const DataHomeCase& c, std::ostream* os) { *os << "XDG_DATA_HOME=" << c.xdg_data_home.value_or("(unset)"); }

class DataHome : public ::testing::TestWithParam<DataHomeCase> {};

TEST_P(DataHome, FollowsTheBaseDirectoryRules) {
    // HOME is fixed first, so the rows that fall back have a known result whoever runs the tests.
    ScopedEnv home("HOME", "/home/tester");
    ScopedEnv data("XDG_DATA_HOME", GetParam().xdg_data_home);
    EXPECT_EQ(data_home(), std::filesystem::path(GetParam().expected));
    // With a home folder, the temporary folder never stands in for it.
    ScopedEnv temp("TMPDIR", "/var/tmp");
    EXPECT_EQ(data_home_or_temp(), std::filesystem::path(GetParam().expected));
}

// "~/data" does not start with "/", so it counts as relative and the tilde is not expanded.
INSTANTIATE_TEST_SUITE_P(
    Values, DataHome,
    ::testing::Values(DataHomeCase{"/srv/data", "/srv/data"},
                    DataHomeCase{"relative/data", "/home/tester/.local/share"},
                    DataHomeCase{"~/data", "/home/tester/.local/share"},
                    DataHomeCase{"", "/home/tester/.local/share"},
                    DataHomeCase{std::nullopt, "/home/tester/.local/share"}));

TEST(HomeDir, FallsBackToTheAccountRecord) {
    // An absolute value here would win over the home folder and hide the fallback that data_home()
    // is checked for.
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    {
        // The block restores HOME before the next override begins, so each case starts from the
        // outer environment.
        ScopedEnv home("HOME", "");
        EXPECT_EQ(home_dir(), account_home());
        EXPECT_EQ(data_home(), account_home() / ".local" / "share");
    }
    {
        ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(home_dir(), account_home());
    }
    ScopedEnv home("HOME", "/home/other");
    EXPECT_EQ(home_dir(), "/home/other");
}

TEST(ConfigAndRuntimeDirs, IgnoreRelativeValues) {
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "conf");
        ScopedEnv runtime("XDG_RUNTIME_DIR", "run");
        EXPECT_EQ(config_home(), "/home/tester/.config");
        // The fallback carries the given name and the user id, such as "/tmp/vantrel-1000" for
        // user 1000. An absolute XDG_RUNTIME_DIR, checked below, is returned as it stands, without
        // the name.
        EXPECT_EQ(runtime_dir("vantrel"), "/tmp/vantrel-" + std::to_string(::getuid()));
    }
    ScopedEnv config("XDG_CONFIG_HOME", "/etc/conf");
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/7");
    EXPECT_EQ(config_home(), "/etc/conf");
    EXPECT_EQ(runtime_dir("vantrel"), "/run/user/7");
}

}  // namespace
}  // namespace vantrel::paths
