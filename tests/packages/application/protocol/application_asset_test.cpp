/*
 * Resolves pairs of application id and path against real files on disk and checks the file and
 * MIME type, or the exact error text. A single loop handles both outcomes, choosing its branch by
 * whether the row holds a failure text. The failing rows move from malformed ids and paths,
 * through ids the registry lacks, to names that are missing, are folders or lead out of the
 * package through a link.
 */
#include "packages/application/protocol/application_asset.h"

#include <optional>

#include <gtest/gtest.h>

#include "packages/application/protocol/package_fixture.h"
#include "packages/application/protocol/protocol_texts.h"
#include "packages/registry/registry_texts.h"

namespace vantrel::packages {
namespace {

struct AssetCase {
    const char* id;
    const char* path;
    std::optional<std::string_view> failure;  // empty: resolves
    const char* file = "";                    // the package file it resolves to
    const char* mime = "";
};

TEST(ResolveApplicationAsset, ResolvesPlainPathsToFilesInsideThePackage) {
    const test::InstalledPackages packages;
    // A "." segment is dropped inside a path but refused at its start, and ".." is refused even
    // where the result would stay in the package.
    const AssetCase cases[] = {
        {"app.a", "main.js", std::nullopt, "main.js", "text/javascript"},
        {"app.a", "assets//app.js/", std::nullopt, "assets/app.js", "text/javascript"},
        {"app.a", "assets/./app.js", std::nullopt, "assets/app.js", "text/javascript"},
        {"app.a", "assets/app.mjs", std::nullopt, "assets/app.mjs", "application/javascript"},
        {"app.a", "assets/app.js.map", std::nullopt, "assets/app.js.map", "text/plain"},
        {"app.a", "index.html", std::nullopt, "index.html", "text/html"},
        {"app.a", "LICENSE", std::nullopt, "LICENSE", "application/octet-stream"},
        {"app.a", ".js", std::nullopt, ".js", "application/octet-stream"},
        {"app.a", "link-in.js", std::nullopt, "assets/app.js", "text/javascript"},
        {"", "main.js", texts::invalid_application_asset_path},
        {"app.a", "", texts::invalid_application_asset_path},
        {"app.a", "/main.js", texts::invalid_application_asset_path},
        {"app.a", "./main.js", texts::invalid_application_asset_path},
        {"app.a", ".", texts::invalid_application_asset_path},
        {"app.a", "assets/../main.js", texts::invalid_application_asset_path},
        {"app.a", "assets/..", texts::invalid_application_asset_path},
        {"app.a", "assets\\app.js", texts::invalid_application_asset_path},
        {"app.b", "main.js", texts::not_registered},
        {"App.A", "main.js", texts::not_registered},
        {"app.a", "missing.js", texts::application_asset_missing},
        {"app.a", "assets", texts::application_asset_escapes},
        {"app.a", "link-out.js", texts::application_asset_escapes},
        {"app.a", "outside-folder/secret.js", texts::application_asset_escapes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.path);
        auto resolved = resolve_application_asset(packages.registry(), c.id, c.path);
        if (c.failure) {
            // An ASSERT leaves the whole test, so error() is not read from a success, and the rows
            // after a failed one do not run.
            ASSERT_FALSE(resolved);
            EXPECT_EQ(resolved.error().message, *c.failure);
        } else {
            ASSERT_TRUE(resolved) << resolved.error().message;
            // Both sides are canonical paths, so "link-in.js" has to come back as its target,
            // assets/app.js.
            EXPECT_EQ(resolved->file, packages.package_file(c.file));
            EXPECT_EQ(resolved->mime, c.mime);
        }
    }
}

}  // namespace
}  // namespace vantrel::packages
