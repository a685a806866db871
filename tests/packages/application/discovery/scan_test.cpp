/*
 * Scans package roots on disk and checks the results together: the manifests kept, the diagnostics
 * for what was left out, and the table entries of the kept applications. Tests write packages into
 * a system and a user root, and the order of the roots in the call decides which one's claim to an
 * id wins. The fixture only names the two roots; they come into being when a test writes into
 * them.
 */
#include "packages/application/discovery/scan.h"

#include <gtest/gtest.h>

#include "packages/package_fixture.h"

namespace vantrel::packages {
namespace {

namespace stdfs = std::filesystem;
using testing::Json;

class ScanTest : public ::testing::Test {
protected:
    // A package in `root`/`folder` with the id and "order" given.
    Json add(const stdfs::path& root, const std::string& folder, const std::string& id, int order = 0) {
        Json manifest = testing::valid_manifest(id);
        manifest["order"] = order;
        testing::write_package(root / folder, manifest);
        return manifest;
    }
    // Keeps the scan's own order, so comparing the result checks the sorting too.
    static std::vector<std::string> ids(const DiscoveryScan& scan) {
        std::vector<std::string> out;
        for (const auto& manifest : scan.discovery.applications) out.push_back(manifest.id);
        return out;
    }

    vantrel::testing::TempDir dir{"vantrel-scan"};
    stdfs::path system_root = dir.path() / "system" / "applications";
    stdfs::path user_root = dir.path() / "user" / "applications";
};

TEST_F(ScanTest, SortsByOrderAcrossRootsAndKeepsTheFirstOfEachId) {
    add(system_root, "b-five", "five.system", 5);
    add(system_root, "a-minus", "minus", -1);
    add(system_root, "c-dup", "minus", -7);  // a later folder of the same root with a claimed id
    add(user_root, "a-zero", "zero", 0);
    add(user_root, "b-five", "five.user", 5);
    add(user_root, "c-minus", "minus", -1);  // claimed by the system root
    add(user_root, "d-broken", "broken");
    // Replaces the manifest that add wrote. The text is 21 characters long, so the column 21
    // reported below is its closing brace, where `id` is known to be missing.
    std::ofstream(user_root / "d-broken" / "vantrel.package.json") << R"({"manifestVersion":1})";

    const auto scan = scan_application_packages({system_root, user_root});
    EXPECT_EQ(ids(scan), (std::vector<std::string>{"minus", "zero", "five.system", "five.user"}));
    // A duplicate within a root is reported under its folder name, one between roots under the
    // path of the later root, so `c-minus` is not named.
    const std::vector<PackageDiagnostic> expected{
        {"c-dup", "duplicate application id: minus"},
        {user_root.string(), "duplicate application id: minus"},  // the merge's come before the root's own
        {"d-broken", "invalid vantrel.package.json: missing field `id` at line 1 column 21"},
    };
    EXPECT_EQ(scan.discovery.diagnostics, expected);
    ASSERT_EQ(scan.table.size(), 4u);
    // The claim to an id does not go by order: `a-minus` keeps it with -1 although `c-dup` has the
    // lower -7.
    EXPECT_EQ(scan.table.at("minus").package_directory, stdfs::canonical(system_root / "a-minus"));
    EXPECT_EQ(scan.table.at("minus").permissions, (std::vector<std::string>{"fs:readWrite"}));
    EXPECT_EQ(scan.table.at("minus").name, "Example");
}

TEST_F(ScanTest, PassesOverLinksFilesAndFoldersWithoutAManifest) {
    add(dir.path() / "elsewhere", "pkg", "linked");
    stdfs::create_directories(user_root / "empty");
    // A folder that bears the manifest's name does not count as a manifest.
    stdfs::create_directories(user_root / "folder-manifest" / "vantrel.package.json");
    std::ofstream(user_root / "plain-file") << "{}";
    // The link leads to a package made like the valid ones, so being a link is what keeps it out.
    stdfs::create_directory_symlink(dir.path() / "elsewhere" / "pkg", user_root / "link");
    const auto scan = scan_application_packages({user_root});
    EXPECT_TRUE(scan.discovery.applications.empty());
    EXPECT_TRUE(scan.discovery.diagnostics.empty());
}

TEST_F(ScanTest, ARootThatCannotBeCreatedGivesOneDiagnosticAndTheOthersAreScanned) {
    // A regular file where a parent folder is needed makes the creation fail whatever rights the
    // test runs with.
    std::ofstream(dir.path() / "blocker") << "";
    const stdfs::path blocked = dir.path() / "blocker" / "applications";
    add(user_root, "pkg", "app");
    // The blocked root goes first, so finding `app` shows that the scan went on after the failure.
    const auto scan = scan_application_packages({blocked, user_root});
    EXPECT_EQ(ids(scan), std::vector<std::string>{"app"});
    ASSERT_EQ(scan.discovery.diagnostics.size(), 1u);
    EXPECT_EQ(scan.discovery.diagnostics[0].folder, blocked.string());
    EXPECT_EQ(scan.discovery.diagnostics[0].message,
              "could not create application directory " + blocked.string() + ": Not a directory (os error 20)");
    EXPECT_TRUE(stdfs::is_directory(user_root));
}

TEST_F(ScanTest, TheMainScriptsFolderIsTheRootFolder) {
    Json manifest = testing::valid_manifest("sub");
    // The manifest gets single backslashes. They are ordinary characters in a POSIX path, so the
    // scan has to read them as separators to arrive at `dist`.
    manifest["main"] = ".\\dist\\main.js";
    testing::write_package(user_root / "pkg", manifest);
    stdfs::create_directories(user_root / "pkg" / "dist");
    std::ofstream(user_root / "pkg" / "dist" / "main.js") << "x";
    const auto scan = scan_application_packages({user_root});
    ASSERT_EQ(ids(scan), std::vector<std::string>{"sub"});
    EXPECT_EQ(scan.table.at("sub").root_directory, stdfs::canonical(user_root / "pkg" / "dist"));
    EXPECT_EQ(scan.table.at("sub").package_directory, stdfs::canonical(user_root / "pkg"));
}

TEST_F(ScanTest, ALocalViewOutsideThePackageNeedsTheFilePermission) {
    std::ofstream(dir.path() / "outside.html") << "x";
    const std::string outside = "file://" + (dir.path() / "outside.html").string();
    const std::string inside = "file://" + (user_root / "inside" / "index.html").string();
    // Each folder name is the id as well. Outside without the permission is refused, outside with
    // it is kept, and inside needs none.
    for (const auto& [folder, entry, permissions] :
         {std::tuple{"outside", outside, Json::array()}, std::tuple{"outside-granted", outside, Json{"fs:readWrite"}},
          std::tuple{"inside", inside, Json::array()}}) {
        Json manifest = testing::valid_manifest(folder);
        manifest["contributes"]["views"][0]["entry"] = entry;
        manifest["permissions"] = permissions;
        testing::write_package(user_root / folder, manifest);
    }
    const auto scan = scan_application_packages({user_root});
    EXPECT_EQ(ids(scan), (std::vector<std::string>{"inside", "outside-granted"}));
    const std::vector<PackageDiagnostic> expected{
        {"outside", "local view entry outside the package requires fs:readWrite: " + outside}};
    EXPECT_EQ(scan.discovery.diagnostics, expected);
}

}  // namespace
}  // namespace vantrel::packages
