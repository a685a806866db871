/*
 * Runs whole discoveries over package folders written to a temporary directory and checks what
 * they leave behind: the folders allowed to the asset scope, the application registry and the JSON
 * reply. The fixture hands run_discovery pointers to its registry and to a recording scope, and
 * blocks until the coroutine has ended. The registry starts with one marker application, so a test
 * can tell a replaced table from one left alone. Registry and scope last for the whole test, so a
 * later run sees what earlier ones left in them.
 */
#include "packages/application/discovery/discover.h"

#include <gtest/gtest.h>

#include "packages/application/discovery/scan.h"
#include "packages/application/discovery/local_view_folders.h"
#include "packages/package_fixture.h"
#include "runtime/blocking.h"
#include "runtime/runtime.h"

namespace vantrel::packages {
namespace {

namespace stdfs = std::filesystem;
using testing::Json;

class RecordingScope final : public LocalAssetScope {
public:
    // Discovery allows each folder to the application whose views are in it, never to every page.
    ErrorOr<void> allow_directory(const stdfs::path& folder) override {
        return make_error("allowed to every page: " + folder.string());
    }
    // The refusal is looked at before anything is recorded, so `allowed` holds granted folders
    // alone, in the order of the calls.
    ErrorOr<void> allow_application_directory(const stdfs::path& folder, std::string_view application_id) override {
        if (refusal) return make_error(*refusal);
        allowed.emplace_back(std::string(application_id), folder);
        return {};
    }
    std::vector<std::pair<std::string, stdfs::path>> allowed;
    std::optional<std::string> refusal;
};

class DiscoverTest : public ::testing::Test {
protected:
    DiscoverTest() {
        rt::set_blocking_executor(runtime.blocking_executor());
        RegistryTable previous;
        previous.emplace("previous", RegisteredApplication{"Previous", "/p", "/p", {}});
        (void)registry.replace(std::move(previous));
        std::ofstream(dir.path() / "pages" / "view.html") << "x";
    }
    // This body runs before the members are destroyed, so the executor is withdrawn while its
    // runtime still lives.
    ~DiscoverTest() override { rt::set_blocking_executor({}); }

    // A package whose one view shows `entry`, with the file permission.
    void add_local_view_package(const std::string& id, const std::string& entry) {
        Json manifest = testing::valid_manifest(id);
        manifest["contributes"]["views"][0]["entry"] = entry;
        testing::write_package(root / id, manifest);
    }
    // A null scope stands for a shell without the asset protocol. The scan can be swapped, which
    // lets a test change the disk between the scan and the steps after it.
    ErrorOr<json::OrderedValue> discover(LocalAssetScope* with_scope, ScanRoots scan = scan_application_packages) {
        DiscoveryTargets targets{&registry, with_scope, home};
        return runtime.block_on(run_discovery({root}, std::move(targets), std::move(scan)));
    }
    bool registry_unchanged() const { return registry.find("previous")->has_value(); }

    rt::Runtime runtime{1, 1};
    vantrel::testing::TempDir dir{"vantrel-discover"};
    stdfs::path root = dir.path() / "applications";
    stdfs::path home = dir.path() / "home";
    std::string page = "file://" + (dir.path() / "pages" / "view.html").string();
    ApplicationPackageRegistry registry;
    RecordingScope scope;
    // The last initialiser to run: `dir` and `home` have their values by then, and the folders
    // exist before the constructor's body writes view.html, as an ofstream makes no folders.
    bool created = stdfs::create_directories(dir.path() / "pages") && stdfs::create_directories(home);
};

TEST_F(DiscoverTest, AllowsLocalViewFoldersReplacesTheRegistryAndReplies) {
    add_local_view_package("local", page);
    add_local_view_package("also-local", page);
    testing::write_package(root / "plain", testing::valid_manifest("plain"));
    // A plain file in the root gives no diagnostic, while the folder `bad` below gives one for its
    // unfinished list.
    std::ofstream(root / "broken") << "";
    stdfs::create_directories(root / "bad");
    std::ofstream(root / "bad" / "vantrel.package.json") << "[";

    const auto reply = discover(&scope);
    ASSERT_TRUE(reply) << reply.error().message;
    const auto pages = stdfs::canonical(dir.path() / "pages");
    // Both views lie in one folder, yet it is allowed once for each application.
    EXPECT_EQ(scope.allowed, (std::vector<std::pair<std::string, stdfs::path>>{{"also-local", pages}, {"local", pages}}));
    EXPECT_FALSE(registry_unchanged());
    EXPECT_TRUE(registry.find("local")->has_value());
    ASSERT_EQ((*reply)["applications"].size(), 3u);
    EXPECT_EQ((*reply)["applications"][0]["id"], "also-local");
    // Sorted keys would put `id` before `manifestVersion`, so this holds only while the reply
    // keeps its own key order.
    EXPECT_EQ((*reply)["applications"][0].begin().key(), "manifestVersion");
    EXPECT_EQ(json::write((*reply)["diagnostics"]),
              R"([{"folder":"bad","message":"invalid vantrel.package.json: EOF while parsing a list at line 1 column 1"}])");
}

TEST_F(DiscoverTest, FailuresAfterTheScanLeaveTheRegistryAsItWas) {
    add_local_view_package("local", page);
    const std::string allowed_folder = stdfs::canonical(dir.path() / "pages").string();

    EXPECT_EQ(discover(nullptr).error().message, "could not allow local application view directory " + allowed_folder +
                                                     ": the shell's asset protocol is not available");
    scope.refusal = "scope refused";
    EXPECT_EQ(discover(&scope).error().message,
              "could not allow local application view directory " + allowed_folder + ": scope refused");
    scope.refusal.reset();

    // The page goes away between the scan and the allowance.
    ScanRoots scan_then_remove = [&](const std::vector<stdfs::path>& roots) {
        // The page is removed only after the scan has run with it in place, so the error comes
        // from the later step.
        auto scan = scan_application_packages(roots);
        stdfs::remove(dir.path() / "pages" / "view.html");
        return scan;
    };
    EXPECT_EQ(discover(&scope, scan_then_remove).error().message,
              "could not resolve local view entry " + (dir.path() / "pages" / "view.html").string() +
                  ": No such file or directory (os error 2)");
    // Covers all three runs: the first had no scope, the second was refused before the recording,
    // and the third failed while resolving the page.
    EXPECT_TRUE(scope.allowed.empty());
    EXPECT_TRUE(registry_unchanged());
}

// A package whose view would widen the local-file scope to the home folder itself is that
// package's own diagnostic and is left out; the others are discovered as usual.
TEST_F(DiscoverTest, APackageThatWouldAllowTheHomeFolderIsLeftOutAlone) {
    // The page lies directly in `home`, so the folder its view needs is `home` itself.
    std::ofstream(home / "page.html") << "x";
    add_local_view_package("home-page", "file://" + (home / "page.html").string());
    add_local_view_package("local", page);
    testing::write_package(root / "plain", testing::valid_manifest("plain"));

    const auto reply = discover(&scope);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(scope.allowed,
              (std::vector<std::pair<std::string, stdfs::path>>{{"local", stdfs::canonical(dir.path() / "pages")}}));
    // Unlike a refusal by the scope, which fails the whole discovery, a folder that is too wide
    // costs only its own package: the registry is still replaced, with the other two.
    EXPECT_FALSE(registry_unchanged());
    EXPECT_FALSE(registry.find("home-page")->has_value());
    EXPECT_TRUE(registry.find("local")->has_value());
    EXPECT_TRUE(registry.find("plain")->has_value());
    ASSERT_EQ((*reply)["applications"].size(), 2u);
    EXPECT_EQ((*reply)["applications"][0]["id"], "local");
    EXPECT_EQ((*reply)["applications"][1]["id"], "plain");
    EXPECT_EQ(json::write((*reply)["diagnostics"]),
              json::write(json::OrderedValue::array(
                  {{{"folder", "home-page"},
                    {"message", "could not allow local application view directory " + stdfs::canonical(home).string() +
                                    ": the folder is the file system's root or the home folder itself, too wide to allow"}}})));
}

// The null scope that fails a discovery with a local view does not matter here, because no folder
// has to be allowed.
TEST_F(DiscoverTest, WithoutLocalViewsNoAssetProtocolIsNeeded) {
    testing::write_package(root / "plain", testing::valid_manifest("plain"));
    const auto reply = discover(nullptr);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_TRUE(registry.find("plain")->has_value());
}

}  // namespace
}  // namespace vantrel::packages
