// The folders that hold the installed application packages: the system-wide root, then the
// user's own under the data home.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "lib/temp_home.h"
#include "packages/paths/application_roots.h"

namespace vantrel::packages {
namespace {

TEST(ApplicationRoots, AreTheSystemRootThenTheUsersOwn) {
    const test_support::TempHome home;
    const auto user = user_applications_dir();
    ASSERT_TRUE(user);
    EXPECT_EQ(*user, home.data() / "Vantrel" / "applications");
    const auto roots = application_roots();
    ASSERT_TRUE(roots);
    EXPECT_EQ(*roots, (std::vector<std::filesystem::path>{"/usr/share/Vantrel/applications", *user}));
}

TEST(ApplicationRoots, AUserRootThatIsTheSystemRootIsListedOnce) {
    const test_support::ScopedEnv data("XDG_DATA_HOME", "/usr/share");
    const auto roots = application_roots();
    ASSERT_TRUE(roots);
    EXPECT_EQ(*roots, std::vector<std::filesystem::path>{"/usr/share/Vantrel/applications"});
}

}  // namespace
}  // namespace vantrel::packages
