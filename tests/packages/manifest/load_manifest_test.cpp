/*
 * Writes packages to a temporary folder and loads their manifests from disk, so reading, parsing
 * and the checks on content run together. Most tests start from valid_manifest(), change one or a
 * few values and compare the error text or the loaded fields. Failures come in stages: an
 * unreadable file, then JSON of the wrong shape, then the ordered checks on a manifest that
 * parsed. The remaining tests cover what is accepted and how entries are stored.
 */
#include "packages/manifest/load_manifest.h"

#include <functional>

#include <gtest/gtest.h>

#include "packages/manifest/manifest_texts.h"
#include "packages/paths/path_texts.h"
#include "packages/package_fixture.h"

namespace vantrel::packages {
namespace {

using testing::Json;

class LoadManifestTest : public ::testing::Test {
protected:
    // Takes raw text so that input a Json value cannot express can be loaded as well, such as
    // trailing characters or a key given twice. Each call writes the package again before loading
    // it.
    ErrorOr<ApplicationManifest> load_text(const std::string& text) {
        testing::write_package(package, text);
        return load_application_manifest(package, package / "vantrel.package.json");
    }
    ErrorOr<ApplicationManifest> load(const Json& manifest) { return load_text(manifest.dump()); }
    // Gives a fixed word for a success, so that one string comparison covers both outcomes and
    // error() is not read from a loaded manifest.
    std::string failure(const Json& manifest) {
        auto loaded = load(manifest);
        return loaded ? "<accepted>" : loaded.error().message;
    }

    vantrel::testing::TempDir dir{"vantrel-manifest"};
    // Initialized from dir, so it has to stay declared after it: members are initialized in the
    // order of their declaration.
    std::filesystem::path package = dir.path() / "pkg";
};

// The name serves only to identify the row when a comparison fails; mutate is given a manifest of
// its own to edit.
struct CheckRow {
    const char* name;
    std::function<void(Json&)> mutate;
    std::string expected;
};

// One row per failure of the ordered checks, each a change to a manifest that passes them all.
const CheckRow check_rows[] = {
    {"manifest version", [](Json& m) { m["manifestVersion"] = 2; }, "unsupported manifestVersion 2; expected 1"},
    {"application id", [](Json& m) { m["id"] = "Example.App"; }, "invalid application id: Example.App"},
    {"blank name", [](Json& m) { m["name"] = "  "; }, "application name cannot be empty"},
    {"empty version", [](Json& m) { m["version"] = ""; },
     "invalid application version : empty string, expected a semver version"},
    {"version before publisher",
     [](Json& m) {
         // Both fields are wrong at once. Expecting the version's text shows that the version is
         // checked before the publisher; a swapped order would report the empty publisher.
         m["version"] = "v1";
         m["publisher"] = "";
     },
     "invalid application version v1: unexpected character 'v' while parsing major version number"},
    {"blank publisher", [](Json& m) { m["publisher"] = "\u3000\t"; }, "application publisher cannot be empty"},
    {"bad requirement", [](Json& m) { m["engines"]["vantrel"] = ">=1.0 <2"; },
     "invalid engines.vantrel requirement >=1.0 <2: expected comma between comparators, found '<'"},
    {"requirement not met", [](Json& m) { m["engines"]["vantrel"] = ">=1.1"; },
     "application requires Vantrel >=1.1; current version is 1.0.4"},
    {"main form", [](Json& m) { m["main"] = "main.js"; }, "main must be a safe package-relative path: main.js"},
    {"unknown permission", [](Json& m) { m["permissions"] = {"fs:readWrite", "fs:readwrite"}; },
     "unknown application permission: fs:readwrite"},
    {"container id", [](Json& m) { m["contributes"]["viewContainers"][0]["id"] = "a..b"; },
     "invalid view container id: a..b"},
    {"duplicate container",
     [](Json& m) { m["contributes"]["viewContainers"].push_back(m["contributes"]["viewContainers"][0]); },
     "duplicate view container id: box"},
    {"container icon", [](Json& m) { m["contributes"]["viewContainers"][0]["icon"] = nullptr; },
     "icon must be a Vantrel icon name or a light/dark path object"},
    {"view id", [](Json& m) { m["contributes"]["views"][0]["id"] = ".a"; }, "invalid view id: .a"},
    {"duplicate view", [](Json& m) { m["contributes"]["views"].push_back(m["contributes"]["views"][0]); },
     "duplicate view id: home"},
    {"view container", [](Json& m) { m["contributes"]["views"][0]["container"] = "Box"; },
     "view home references unknown container Box"},
    {"view title", [](Json& m) { m["contributes"]["views"][0]["title"] = " \n"; }, "view home has an empty title"},
    {"view entry", [](Json& m) { m["contributes"]["views"][0]["entry"] = "index.html"; },
     "view entry must be a safe package-relative path: index.html"},
    {"command id", [](Json& m) { m["contributes"]["commands"][0]["command"] = "a."; }, "invalid command id: a."},
    {"duplicate command", [](Json& m) { m["contributes"]["commands"].push_back(m["contributes"]["commands"][0]); },
     "duplicate command: refresh"},
    {"command title", [](Json& m) { m["contributes"]["commands"][0]["title"] = ""; },
     "command refresh has an empty title"},
    {"command icon", [](Json& m) { m["contributes"]["commands"][0]["icon"] = Json{{"light", "./light.svg"}}; },
     "icon object is missing a dark path"},
    {"menu command", [](Json& m) { m["contributes"]["menus"]["view/title"][0]["command"] = "other"; },
     "view title menu references unknown command other"},
    {"menu view", [](Json& m) { m["contributes"]["menus"]["view/title"][0]["view"] = "other"; },
     "view title menu references unknown view other"},
    {"duplicate menu entry",
     [](Json& m) { m["contributes"]["menus"]["view/title"].push_back(m["contributes"]["menus"]["view/title"][0]); },
     "duplicate view title command refresh for view home"},
};

TEST_F(LoadManifestTest, EachCheckFailsWithItsOwnText) {
    for (const auto& row : check_rows) {
        // A fresh copy for each row keeps one row's change from causing the next row's failure.
        Json manifest = testing::valid_manifest();
        row.mutate(manifest);
        EXPECT_EQ(failure(manifest), row.expected) << row.name;
    }
}

TEST_F(LoadManifestTest, AcceptsTheManifestAsWrittenWithDefaultsFilledIn) {
    Json manifest = testing::valid_manifest();
    // Blanks around a name are kept in the result, although a name made up of blanks alone is
    // refused.
    manifest["name"] = "  Spaced  ";
    manifest["permissions"] = {"fs:readWrite", "fs:readWrite"};  // repeats are allowed
    manifest["unknown"] = {1, 2};
    manifest["engines"] = Json::array({"^1"});                    // a record as an array of its values
    auto loaded = load(manifest);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(loaded->name, "  Spaced  ");
    EXPECT_EQ(loaded->engines.vantrel, "^1");
    EXPECT_EQ(loaded->order, 0);
    EXPECT_EQ(loaded->description, "");
    // Both copies of the repeated permission are kept; the list is not reduced to distinct values.
    EXPECT_EQ(loaded->permissions.size(), 2u);
}

// Ids have to be unique only within their kind: here a view, a container and a command all end up
// as "refresh".
TEST_F(LoadManifestTest, IdsOfDifferentKindsAndForwardReferencesPass) {
    Json manifest = testing::valid_manifest();
    auto& c = manifest["contributes"];
    c["views"][0]["id"] = "refresh";  // the command's id: another set
    // Names a container that is appended after the existing one, so a reference does not depend on
    // the position in the list. Moving the view to "late" also frees the first container to be
    // renamed below.
    c["views"][0]["container"] = "late";
    // An empty container title is accepted, unlike an empty title of a view or a command.
    c["viewContainers"].push_back({{"id", "late"}, {"title", ""}, {"location", "center"}, {"icon", "vantrel:x"}});
    // The menu entry has to follow the view's new id, or it would be refused as a reference to an
    // unknown view.
    c["menus"]["view/title"][0]["view"] = "refresh";
    c["viewContainers"][0]["id"] = "refresh";
    EXPECT_EQ(failure(manifest), "<accepted>");
}

TEST_F(LoadManifestTest, ReadAndParseFailuresNameTheFile) {
    EXPECT_EQ(load_text("{\"id\": \"\xff\"}").error().message,
              "could not read vantrel.package.json: stream did not contain valid UTF-8");
    // The message gives the standard manifest name even though the path asked for is absent.json.
    EXPECT_EQ(load_application_manifest(package, package / "absent.json").error().message,
              "could not read vantrel.package.json: No such file or directory (os error 2)");

    Json manifest = testing::valid_manifest();
    manifest.erase("contributes");
    const std::string text = manifest.dump();
    // The missing field is noticed at the closing brace. The text is a single line with columns
    // counted from 1, so that brace stands in the column equal to the text's length.
    EXPECT_EQ(load_text(text).error().message, "invalid vantrel.package.json: missing field `contributes` at line 1 column " +
                                                   std::to_string(text.size()));
    // The added blank takes column size + 1 and the "x" column size + 2, which is where the error
    // points.
    EXPECT_EQ(load_text(text + " x").error().message,
              "invalid vantrel.package.json: trailing characters at line 1 column " + std::to_string(text.size() + 2));

    // These values fail while the JSON is being read, before the ordered checks: a manifestVersion
    // of -1 is reported as a bad integer, not as an unsupported version. The rows hold only the
    // start of the text, because the column depends on where the value falls in the dumped
    // manifest.
    struct Row {
        std::function<void(Json&)> mutate;
        std::string reason_prefix;
    } rows[] = {
        {[](Json& m) { m["manifestVersion"] = -1; }, "invalid value: integer `-1`, expected u32"},
        {[](Json& m) { m["manifestVersion"] = 1.0; }, "invalid type: floating point `1.0`, expected u32"},
        {[](Json& m) { m["description"] = nullptr; }, "invalid type: null, expected a string"},
        {[](Json& m) { m["contributes"]["commands"][0].erase("icon"); }, "missing field `icon`"},
        {[](Json& m) { m["contributes"]["viewContainers"][0]["location"] = "right"; },
         "unknown variant `right`, expected `left` or `center`"},
    };
    for (const auto& row : rows) {
        Json changed = testing::valid_manifest();
        row.mutate(changed);
        EXPECT_TRUE(failure(changed).starts_with("invalid vantrel.package.json: " + row.reason_prefix + " at line 1"))
            << failure(changed);
    }
    // Written as raw text because a Json object holds a key once and could not produce the
    // repeated one.
    EXPECT_TRUE(load_text(R"({"id":"a","id":"b"})").error().message.starts_with(
        "invalid vantrel.package.json: duplicate field `id` at line 1"));
}

// A web page's entry is kept in the one form that was checked and that the view loads; other
// entries stay as written.
TEST_F(LoadManifestTest, WebEntriesAreKeptAsTheyAreRead) {
    Json manifest = testing::valid_manifest();
    manifest["contributes"]["views"].push_back(manifest["contributes"]["views"][0]);
    // The copied view needs an id of its own, or the load would stop at the duplicate view check.
    manifest["contributes"]["views"][1]["id"] = "web";
    // Each part of this address changes on loading: the full-width host becomes "example.com", the
    // default port 443 goes away, "/a/../b c" shortens to "/b c", and the blank is then written as
    // "%20".
    manifest["contributes"]["views"][1]["entry"] = "https://ＥＸＡＭＰＬＥ.com:443/a/../b c";
    auto loaded = load(manifest);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(loaded->contributes.views[0].entry, manifest["contributes"]["views"][0]["entry"]);
    EXPECT_EQ(loaded->contributes.views[1].entry, "https://example.com/b%20c");
}

TEST_F(LoadManifestTest, MainAndEntriesWithBackslashesResolveAsSlashes) {
    Json manifest = testing::valid_manifest();
    manifest["main"] = ".\\dist\\main.js";
    manifest["contributes"]["views"][0]["entry"] = ".\\dist\\..\\index.html";
    // Writes the package first and then adds dist/main.js, which main can reach only if its
    // backslashes are read as separators.
    testing::write_package(package, manifest);
    std::filesystem::create_directories(package / "dist");
    std::ofstream(package / "dist" / "main.js") << "x";
    // The ".." is refused although the path would lead back to index.html inside the package.
    // Since the error concerns the entry, main with its backslashes has already passed.
    EXPECT_EQ(load_application_manifest(package, package / "vantrel.package.json").error().message,
              "view entry must be a safe package-relative path: .\\dist\\..\\index.html");
    manifest["contributes"]["views"][0]["entry"] = ".\\index.html";
    // Replaces the manifest alone, so dist/main.js stays in place. The temporary stream closes at
    // the end of the statement, which puts the text on disk before the load below reads it.
    std::ofstream(package / "vantrel.package.json") << manifest.dump();
    EXPECT_TRUE(load_application_manifest(package, package / "vantrel.package.json"));
}

}  // namespace
}  // namespace vantrel::packages
