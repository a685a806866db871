/*
 * Fills a registry with a table of applications, queries it, then replaces the table with an empty
 * one and queries again. Each replacement swaps the whole content, so nothing of an earlier table
 * may show through. The queries differ for an unknown id, and callers depend on that difference.
 */
#include "packages/registry/application_package_registry.h"

#include <gtest/gtest.h>

#include "packages/registry/registry_texts.h"

namespace vantrel::packages {
namespace {

// The package directory and its root differ on purpose, so an answer taken from the wrong field is
// noticed.
RegistryTable one_application() {
    RegistryTable table;
    table.emplace("app.one", RegisteredApplication{"One", "/pkg/one", "/pkg/one/dist", {"fs:readWrite", "http:request"}});
    return table;
}

TEST(ApplicationPackageRegistry, AnswersFromTheLastTableOnly) {
    ApplicationPackageRegistry registry;
    EXPECT_EQ(registry.grants("app.one", "fs:readWrite"), false);  // empty before the first discovery
    ASSERT_TRUE(registry.replace(one_application()));

    EXPECT_EQ(registry.grants("app.one", "fs:readWrite"), true);
    EXPECT_EQ(registry.grants("app.one", "fs:readwrite"), false);  // exact bytes
    EXPECT_EQ(registry.grants("App.One", "fs:readWrite"), false);
    EXPECT_EQ(registry.grants("app.one", "process:run"), false);
    EXPECT_EQ(registry.package_root("app.one"), std::filesystem::path("/pkg/one/dist"));
    EXPECT_EQ(registry.package_directory("app.one"), std::filesystem::path("/pkg/one"));
    EXPECT_EQ(registry.display_name("app.one"), "One");
    EXPECT_TRUE(registry.find("app.one")->has_value());

    ASSERT_TRUE(registry.replace({}));
    // For an unknown id, grants answers false and find succeeds with nothing inside, while the
    // root and the display name are errors.
    EXPECT_EQ(registry.grants("app.one", "fs:readWrite"), false);
    EXPECT_EQ(registry.package_root("app.one").error().message, texts::not_registered);
    EXPECT_EQ(registry.display_name("app.one").error().message, texts::not_registered);
    EXPECT_FALSE(registry.find("app.one")->has_value());
}

}  // namespace
}  // namespace vantrel::packages
