// The desktop shortcut command: its checks in order, and a sound request that writes nothing
// because this platform has no shortcut writer.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "lib/temp_home.h"
#include "sdk/command_caller.h"
#include "sdk/shortcut/commands.h"
#include "support/temp_dir.h"

namespace vantrel::sdk::shortcut {
namespace {

namespace stdfs = std::filesystem;
using test::Json;

class CreateDesktop : public ::testing::Test {
protected:
    CreateDesktop() { temp.write("pkg/bin/tool", "#!/bin/sh\n"); }
    std::string refusal(std::string_view application, std::string_view request) {
        return caller.call("application_shortcut_create_desktop",
                           R"({"applicationId":")" + std::string(application) + R"(","request":)" + std::string(request) +
                               "}")
            .refusal.value_or("<resolved>");
    }

    const test_support::TempHome home;
    const vantrel::testing::TempDir temp{"sdk-shortcut"};
    const stdfs::path package = stdfs::canonical(temp.path()) / "pkg";
    test::CommandCaller caller{commands(), {
        {"app.one", packages::RegisteredApplication{"One", package, package, {"shortcut:create"}}},
        {"app.none", packages::RegisteredApplication{"None", package, package, {"fs:readWrite"}}},
    }};
};

TEST_F(CreateDesktop, ChecksThePermissionTheTitleThenTheFileInThatOrder) {
    struct Case {
        const char* application;
        const char* request;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"app.none", R"({"title":" ","file":"../x"})", "application app.none does not have permission shortcut:create"},
        {"app.one", R"({"title":" \t ","file":"../x"})", "shortcut title cannot be empty"},
        {"app.one", R"({"title":"Tool","file":" ../x "})", "invalid application executable path: ../x"},
        {"app.one", R"({"title":"Tool","file":"bin/none"})",
         "application executable does not exist at " + (package / "bin/none").string()},
        {"app.one", R"({"title":"Tool","file":"bin/tool","args":[1]})",
         "invalid args `request` for command `application_shortcut_create_desktop`: invalid type: integer `1`, "
         "expected a string at line 1 column 80"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.application, c.request), c.refusal) << c.request;
}

TEST_F(CreateDesktop, ASoundRequestIsAnsweredThatThePlatformHasNoShortcutsAndWritesNothing) {
    EXPECT_EQ(refusal("app.one", R"({"title":" Tool ","file":" bin/tool ","args":["-v"]})"),
              "desktop shortcut creation is not supported on this platform");
    EXPECT_FALSE(stdfs::exists(home.root() / "home" / "Desktop"));
    // Without HOME the account's home folder stands in; the answer is the same.
    const test_support::ScopedEnv no_home("HOME", std::nullopt);
    EXPECT_EQ(refusal("app.one", R"({"title":"Tool","file":"bin/tool"})"),
              "desktop shortcut creation is not supported on this platform");
}

}  // namespace
}  // namespace vantrel::sdk::shortcut
