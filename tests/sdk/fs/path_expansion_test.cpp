// Path texts of the file commands: the blank check, both variable passes, the home folder and
// the placement of relative paths in the application's root folder.
#include "sdk/fs/path_expansion.h"

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/scoped_env.h"
#include "packages/registry/registry_texts.h"

namespace vantrel::sdk::fs {
namespace {

using test_support::ScopedEnv;

constexpr std::string_view kUnset = "VANTREL_TEST_NEVER_SET";

class PathExpansion : public ::testing::Test {
protected:
    PathExpansion() {
        packages::RegistryTable table;
        table.emplace("app.one", packages::RegisteredApplication{"One", "/pkg", "/pkg/dist", {"fs:readWrite"}});
        table.emplace("app.top", packages::RegisteredApplication{"Top", "/", "/", {"fs:readWrite"}});
        EXPECT_TRUE(registry.replace(std::move(table)));
    }

    // The expanded path, or the failure text.
    std::string expand(std::string_view text, std::string_view application = "app.one") const {
        auto expanded = expand_application_path(registry, application, text);
        return expanded ? *expanded : "error: " + expanded.error().message;
    }

    void set(std::string name, std::optional<std::string> value) {
        env.push_back(std::make_unique<ScopedEnv>(std::move(name), std::move(value)));
    }

    packages::ApplicationPackageRegistry registry;
    std::vector<std::unique_ptr<ScopedEnv>> env;
};

struct Case {
    std::string text;
    std::string expanded;  // or "error: <text>"
};

TEST_F(PathExpansion, FollowsEveryRuleOfBothPassesTheHomeFolderAndThePlacement) {
    set("HOME", "/home/tester");
    set(std::string(kUnset), std::nullopt);
    set("VT_WORK", "~/work");
    set("VT_NOT_UTF8", "\xFF" "a\"\t\xC2\x85\xC3\xA9");
    set("VT_EMPTY", "");
    set("VT_ODD:-/tmp", "/odd");
    set("VT_REF_UNSET", "$" + std::string(kUnset));
    set("VT_REF_NOT_UTF8", "${VT_NOT_UTF8}");
    set("VT_REF_DEFAULT", "${" + std::string(kUnset) + ":-/fallback}");
    set("VT_REF_EMPTY", "${VT_EMPTY:-/fallback}a");
    set("VT_DOLLARS", "$$");
    set("VT_UNICODE_NAME", "$\xC3\xA9t\xC3\xA9");
    set("VT_DASH", "$-x");
    set("VT_TILDE", "~");
    set("VT_TILDE_REF", "$VT_TILDE");
    set("VT_EMPTY_BRACES", "${}");
    set("VT_COLON_FIRST", "${:-/fallback}");
    const std::string not_found = "error: could not expand file path: error looking key '" + std::string(kUnset) +
                                  "' up: environment variable not found";
    const std::vector<Case> cases = {
        // Blank texts, in the Unicode sense; any other text keeps its blanks.
        {"", "error: path cannot be empty"},
        {" \t\n", "error: path cannot be empty"},
        {"\xC2\xA0\xE3\x80\x80", "error: path cannot be empty"},
        {" a ", "/pkg/dist/ a "},
        // Placement: nothing normalised, nothing confined.
        {"data/state.json", "/pkg/dist/data/state.json"},
        {"../outside.txt", "/pkg/dist/../outside.txt"},
        {".//x/./y", "/pkg/dist/.//x/./y"},
        {"/etc/hosts", "/etc/hosts"},
        // The lenient pass.
        {"$HOME/Documents", "/home/tester/Documents"},
        {"${HOME}/Documents", "/home/tester/Documents"},
        {"$" + std::string(kUnset) + "/x", "/x"},
        {"${HOME:-/tmp}/x", "/x"},
        {"${VT_ODD:-/tmp}/x", "/odd/x"},
        {"$1HOME/x", "/x"},
        {"a$", "/pkg/dist/a"},
        {"a$/b", "/pkg/dist/a/b"},
        {"$$", "/pkg/dist/"},
        {"${}x", "/pkg/dist/x"},
        {"$\xC3\xA9", "/pkg/dist/\xC3\xA9"},
        {"$VT_NOT_UTF8/x", "/x"},
        {"${HOME/x", "/pkg/dist/${HOME/x"},
        {"${HOME/x}", "/pkg/dist/"},
        // The strict pass meets only what the lenient pass left or a value brought in.
        {"$VT_REF_UNSET/x", not_found},
        {"$VT_REF_NOT_UTF8/x", "error: could not expand file path: error looking key 'VT_NOT_UTF8' up: environment "
                               "variable was not valid unicode: \"\\xFFa\\\"\\t\\u{85}\xC3\xA9\""},
        {"$VT_REF_DEFAULT/x", "/fallback/x"},
        {"$VT_REF_EMPTY", "/pkg/dist/a"},
        {"$VT_DOLLARS", "/pkg/dist/$"},
        {"$VT_UNICODE_NAME", "error: could not expand file path: error looking key '\xC3\xA9t\xC3\xA9' up: "
                             "environment variable not found"},
        {"$VT_DASH", "/pkg/dist/$-x"},
        {"$VT_EMPTY_BRACES", "error: could not expand file path: error looking key '' up: environment variable "
                             "not found"},
        {"$VT_COLON_FIRST", "error: could not expand file path: error looking key ':-/fallback' up: environment "
                            "variable not found"},
        // The home folder.
        {"~/Documents", "/home/tester/Documents"},
        {"~", "/home/tester"},
        {"$VT_WORK/a", "/home/tester/work/a"},
        {"~other/x", "/pkg/dist/~other/x"},
        {"~$VT_EMPTY/x", "/home/tester/x"},
        {"$VT_TILDE_REF/x", "/pkg/dist/~/x"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.text), c.expanded) << c.text;
}

TEST_F(PathExpansion, TheHomeFolderComesFromTheAccountWhenHomeIsEmptyAndStaysATildeWhenNotUtf8) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    set("HOME", "");
    EXPECT_EQ(expand("~/x"), std::string(account->pw_dir) + "/x");
    set("HOME", "/home/\xFF");
    EXPECT_EQ(expand("~/x"), "/pkg/dist/~/x");
}

TEST_F(PathExpansion, OnlyARelativePathAsksTheRegistry) {
    EXPECT_EQ(expand("a", "app.top"), "/a");  // a root folder that ends with "/" gets none added
    EXPECT_EQ(expand("/abs", "app.unknown"), "/abs");
    EXPECT_EQ(expand("rel", "app.unknown"), "error: " + std::string(packages::texts::not_registered));
    EXPECT_EQ(expand(" ", "app.unknown"), "error: path cannot be empty");
}

}  // namespace
}  // namespace vantrel::sdk::fs
