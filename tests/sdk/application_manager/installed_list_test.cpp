// The installed application list over real folders: which folders are listed and how, the
// folder rule (names, symbolic links anywhere), and the order.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/temp_home.h"
#include "sdk/application_manager/commands.h"
#include "sdk/command_caller.h"

namespace vantrel::sdk::application_manager {
namespace {

using test::Json;
namespace stdfs = std::filesystem;

// Writes package folders under a temporary home and asks for the list by command name, so the
// tests see the reply as JSON. The applications folder does not exist until a test creates it.
class InstalledList : public ::testing::Test {
protected:
    [[nodiscard]] stdfs::path applications() const { return home.data() / "Vantrel" / "applications"; }

    // Writes the manifest bytes exactly as given, even invalid ones. A second call with the same
    // folder replaces the manifest. The stream is a temporary, so the file is closed before the
    // function returns and a following list reads it whole.
    stdfs::path package(const std::string& folder, const std::string& manifest) {
        const auto path = applications() / folder;
        stdfs::create_directories(path);
        std::ofstream(path / "vantrel.package.json", std::ios::binary) << manifest;
        return path;
    }

    test::Reply list() { return caller.call("application_manager_list", "{}"); }

    // The folders listed, in order.
    std::vector<std::string> folders() {
        std::vector<std::string> listed;
        auto reply = list();
        EXPECT_TRUE(reply.value) << reply.refusal.value_or("");
        // A refused list is recorded as a failure above and then read as an empty array, so the
        // helper does not touch a missing value.
        for (const auto& entry : reply.value.value_or(Json::array())) listed.push_back(entry["folder"]);
        return listed;
    }

    const test_support::TempHome home;
    test::CommandCaller caller{commands(), {}};
};

// The rows show the fallbacks. Without a non-empty string id the package is left out. A name that
// is missing or no string becomes the id, but an empty name stays empty; a version that is no
// string becomes "". The icon comes from the first view container: "vantrel:logo" and an object
// with string light and dark are taken over, extra members included, while "./icon.svg" or a dark
// of 3 gives the default icon.
TEST_F(InstalledList, EachPackageIsSummedUpFromItsManifestAlone) {
    struct Case {
        std::string manifest;
        Json summary;  // null: not listed
    };
    const std::vector<Case> cases = {
        {R"({"id":"only.id"})", {{"id", "only.id"}, {"name", "only.id"}, {"version", ""}, {"icon", "vantrel:extensions"}}},
        {R"({"id":"a","name":"","version":"1.0","main":5})", {{"id", "a"}, {"name", ""}, {"version", "1.0"}, {"icon", "vantrel:extensions"}}},
        {R"({"id":"a","name":7,"version":2})", {{"id", "a"}, {"name", "a"}, {"version", ""}, {"icon", "vantrel:extensions"}}},
        {R"({"id":"a","contributes":{"viewContainers":[{"icon":"vantrel:logo"},{"icon":"vantrel:other"}]}})",
         {{"id", "a"}, {"name", "a"}, {"version", ""}, {"icon", "vantrel:logo"}}},
        {R"({"id":"a","contributes":{"viewContainers":[{"icon":{"light":"./l.svg","dark":"./d.svg","x":1}}]}})",
         {{"id", "a"}, {"name", "a"}, {"version", ""}, {"icon", {{"light", "./l.svg"}, {"dark", "./d.svg"}, {"x", 1}}}}},
        {R"({"id":"a","contributes":{"viewContainers":[{"icon":{"light":"./l.svg","dark":3}}]}})",
         {{"id", "a"}, {"name", "a"}, {"version", ""}, {"icon", "vantrel:extensions"}}},
        {R"({"id":"a","contributes":{"viewContainers":[{"icon":"./icon.svg"}]}})",
         {{"id", "a"}, {"name", "a"}, {"version", ""}, {"icon", "vantrel:extensions"}}},
        {R"({"id":""})", nullptr},
        {R"({"id":5})", nullptr},
        {R"({"name":"No id"})", nullptr},
        {R"(["id"])", nullptr},
        {R"({"id":"a",)", nullptr},
        {"{\"id\":\"a\",\"name\":\"\xff\"}", nullptr},
    };
    for (const Case& c : cases) {
        package("pkg", c.manifest);
        // Each round rewrites the same folder, so the list holds one entry or none. A broken
        // manifest must give an empty list, not a refusal.
        auto reply = list();
        ASSERT_TRUE(reply.value) << reply.refusal.value_or("");
        if (c.summary.is_null()) {
            EXPECT_EQ(*reply.value, Json::array()) << c.manifest;
        } else {
            // The folder comes from the directory name and the rest from the manifest: the first
            // row expects folder "pkg" beside id and name "only.id".
            Json expected = {{"folder", "pkg"}};
            expected.update(c.summary);
            ASSERT_EQ(reply.value->size(), 1u) << c.manifest;
            // Objects of the manifest (the icon) are compared whatever their members' order.
            EXPECT_EQ(json::Value::parse(reply.value->at(0).dump()), json::Value::parse(expected.dump())) << c.manifest;
            // The comparison above ignores member order, so the order of the entry's own keys is
            // checked separately.
            std::vector<std::string> keys;
            for (const auto& [key, value] : reply.value->at(0).items()) keys.push_back(key);
            EXPECT_EQ(keys, (std::vector<std::string>{"folder", "id", "name", "version", "icon"}));
        }
    }
}

TEST_F(InstalledList, OnlyPlainFoldersWithoutLinksAreListedSortedByNameBytes) {
    package("b", R"({"id":"b","name":"beta"})");
    package("B", R"({"id":"B","name":"Beta"})");
    package("e", R"({"id":"e","name":"\u00c9mile"})");
    package("z", R"({"id":"z","name":"Zed"})");
    package("with:colon", R"({"id":"c1"})");
    package("with\\backslash", R"({"id":"c2"})");
    std::ofstream(applications() / "plain-file") << "{}";
    // A link anywhere hides the package, even one to a file of the same package.
    const auto linked = package("linked", R"({"id":"l1"})");
    // The link lies one level down, so looking at the package's top level alone would miss it.
    stdfs::create_directories(linked / "deep");
    stdfs::create_symlink(linked / "vantrel.package.json", linked / "deep" / "link");
    const auto target = package("target", R"({"id":"t"})");
    // The link itself is not listed, but being linked to does not hide the target.
    stdfs::create_directory_symlink(target, applications() / "folder-link");

    // The order follows the first byte of the names: Beta (0x42), Zed (0x5A), beta (0x62), t
    // (0x74, the id standing in for a missing name), then Émile, whose UTF-8 form starts with
    // 0xC3. Sorting by folder or ignoring case would give another order.
    EXPECT_EQ(folders(), (std::vector<std::string>{"B", "z", "b", "target", "e"}));
}

TEST_F(InstalledList, AMissingFolderListsNothingAndALinkedOneToo) {
    EXPECT_EQ(folders(), std::vector<std::string>{});
    const auto real = home.root() / "real-applications";
    stdfs::create_directories(real / "pkg");
    // The package behind the link is valid, so an empty list can come from nothing but the link.
    std::ofstream(real / "pkg" / "vantrel.package.json") << R"({"id":"a"})";
    // Creates the parent alone: the link made next needs the applications path itself to be free.
    stdfs::create_directories(applications().parent_path());
    stdfs::create_directory_symlink(real, applications());
    EXPECT_EQ(folders(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vantrel::sdk::application_manager
