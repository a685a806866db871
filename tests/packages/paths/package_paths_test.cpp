/*
 * Checks how paths, icons and view entries named by a manifest are resolved against a package
 * folder on disk. A fixture builds a small tree with files and symbolic links inside and outside
 * the package, and its helpers reduce each result to "<ok>" or the error message. The tables can
 * then compare exact texts, which also fixes the order in which the checks are made. The last test
 * needs no folder, since it only turns file URLs into paths.
 */
#include <gtest/gtest.h>

#include "packages/paths/contribution_icon.h"
#include "packages/paths/package_file.h"
#include "packages/paths/view_entry.h"
#include "support/temp_dir.h"

namespace vantrel::packages {
namespace {

namespace stdfs = std::filesystem;
using Json = nlohmann::json;

// The system's own text for a missing file, which the resolvers append after their message. The
// rows therefore depend on the Linux error numbers and wording.
const std::string kMissing = "No such file or directory (os error 2)";

// The tree is built anew for each test, so no test sees files left by another. The package is the
// subfolder "pkg", which leaves room beside it for targets that lie outside.
class PackagePathsTest : public ::testing::Test {
protected:
    PackagePathsTest() {
        dir.write("pkg/main.js", "x");
        dir.write("pkg/lib/util.js", "x");
        dir.write("pkg/light.svg", "x");
        dir.write("pkg/dark.svg", "x");
        dir.write("pkg/page one.html", "x");
        dir.write("outside.js", "x");
        // Two links inside the package, one to a file within it and one to a file beside it. Only
        // where the link ends may decide whether it is accepted.
        stdfs::create_symlink(package / "main.js", package / "inner-link.js");
        stdfs::create_symlink(dir.path() / "outside.js", package / "outer-link.js");
        dir.write("elsewhere/util.js", "x");
        // The same pair for folders: here the link is a middle part of the path, so checking just
        // the last component would miss the way out through out-dir.
        stdfs::create_directory_symlink(package / "lib", package / "lib-link");
        stdfs::create_directory_symlink(dir.path() / "elsewhere", package / "out-dir");
    }
    // The label "main" is passed in and comes back at the start of the messages, which is how a
    // caller tells the user which manifest member was wrong.
    std::string main_failure(std::string_view value) {
        auto result = resolve_package_file(package, "main", value);
        return result ? "<ok>" : result.error().message;
    }
    std::string icon_failure(const Json& icon) {
        auto result = parse_contribution_icon(package, icon);
        return result ? "<ok>" : result.error().message;
    }
    std::string entry_failure(std::string_view entry) {
        auto result = validate_view_entry(package, entry);
        return result ? "<ok>" : result.error().message;
    }

    // Must stay above the package member, which is initialised from it; members are initialised in
    // the order of their declaration.
    vantrel::testing::TempDir dir{"vantrel-package-paths"};
    stdfs::path package = dir.path() / "pkg";
};

TEST_F(PackagePathsTest, PackageFilesMustBeSafeRelativePathsToFilesInside) {
    // Two stages show in the messages. The text must first begin with "./" or ".\" and hold no
    // "..", so "./lib/../main.js" is refused although it would end inside. Only then is the disk
    // consulted: a missing target, a folder, or a link that leads out each fail there. "./" passes
    // the first stage and fails the second because it names the package folder itself.
    const std::pair<std::string_view, std::string> rows[] = {
        {"./main.js", "<ok>"},
        {"./lib/./util.js", "<ok>"},
        {"./inner-link.js", "<ok>"},
        {"./lib-link/util.js", "<ok>"},
        {"./out-dir/util.js", "main escapes the package or is not a file: ./out-dir/util.js"},
        {"./main.js/", "main does not exist at ./main.js/: Not a directory (os error 20)"},
        {"./main.js/.", "main does not exist at ./main.js/.: Not a directory (os error 20)"},
        {".\\main.js", "<ok>"},
        {".\\lib\\util.js", "<ok>"},
        {"main.js", "main must be a safe package-relative path: main.js"},
        {"./lib/../main.js", "main must be a safe package-relative path: ./lib/../main.js"},
        {"./../outside.js", "main must be a safe package-relative path: ./../outside.js"},
        {".\\..\\outside.js", "main must be a safe package-relative path: .\\..\\outside.js"},
        {"/etc/hostname", "main must be a safe package-relative path: /etc/hostname"},
        {".", "main must be a safe package-relative path: ."},
        {"", "main must be a safe package-relative path: "},
        {"./", "main escapes the package or is not a file: ./"},
        {"./lib", "main escapes the package or is not a file: ./lib"},
        {"./outer-link.js", "main escapes the package or is not a file: ./outer-link.js"},
        {"./missing.js", "main does not exist at ./missing.js: " + kMissing},
        {std::string_view("./main.js\0x", 11), "main does not exist at " + std::string("./main.js\0x", 11) +
                                                   ": Invalid argument (os error 22)"},
    };
    for (const auto& [value, expected] : rows) EXPECT_EQ(main_failure(value), expected) << value;
    // The value is well formed, so the failure shown is that of the package folder, and its
    // message carries no member label.
    EXPECT_EQ(resolve_package_file(dir.path() / "none", "main", "./main.js").error().message,
              "could not resolve package root: " + kMissing);
}

TEST_F(PackagePathsTest, IconsAreBuiltInNamesPackageFilesOrLightAndDarkPairs) {
    // The prefix "vantrel:" is matched with its exact case, so "Vantrel:folder" is treated as a
    // path and fails the path rule. In an object, light is checked before dark: where both are
    // wrong, the light error is reported. A member that is not a string counts as missing, and
    // unknown members are ignored.
    const std::pair<Json, std::string> rows[] = {
        {"vantrel:extensions", "<ok>"},
        {"vantrel:my_icon-2", "<ok>"},
        {"./light.svg", "<ok>"},
        {Json{{"light", "./light.svg"}, {"dark", "./dark.svg"}, {"other", 1}}, "<ok>"},
        {"vantrel:", "invalid Vantrel icon name: vantrel:"},
        {"vantrel:Folder", "invalid Vantrel icon name: vantrel:Folder"},
        {"Vantrel:folder", "icon must be a safe package-relative path: Vantrel:folder"},
        {"./none.svg", "icon does not exist at ./none.svg: " + kMissing},
        {Json{{"light", "./light.svg"}}, "icon object is missing a dark path"},
        {Json{{"dark", "./dark.svg"}}, "icon object is missing a light path"},
        {Json{{"light", 5}, {"dark", "./dark.svg"}}, "icon object is missing a light path"},
        {Json{{"light", "light.svg"}, {"dark", "./none.svg"}}, "light icon must be a safe package-relative path: light.svg"},
        {Json{{"light", "./light.svg"}, {"dark", "./none.svg"}}, "dark icon does not exist at ./none.svg: " + kMissing},
    };
    for (const auto& [icon, expected] : rows) EXPECT_EQ(icon_failure(icon), expected) << icon.dump();
    // Neither a string nor an object: each such JSON type gets one common message, even null and
    // an empty array.
    for (const Json& icon : {Json(nullptr), Json(true), Json(3), Json::array()})
        EXPECT_EQ(icon_failure(icon), "icon must be a Vantrel icon name or a light/dark path object") << icon.dump();
}

// The form of the entry picks the rule: a relative path must stay in the package, a file URL may
// name an existing file anywhere, and a web page is judged by its URL alone.
TEST_F(PackagePathsTest, ViewEntriesArePackagePagesLocalFilesOrWebPages) {
    const std::string file_url = "file://" + (package / "main.js").string();
    // This file lies beside the package and is still accepted, unlike a relative entry that leads
    // there.
    const std::string outside_url = "file://" + (dir.path() / "outside.js").string();
    const std::pair<std::string, std::string> rows[] = {
        {"./main.js", "<ok>"},
        {file_url, "<ok>"},
        {outside_url, "<ok>"},
        {"FILE://localhost" + (package / "main.js").string(), "<ok>"},
        {"file://" + package.string() + "/page%20one.html?x#y", "<ok>"},
        {"http://127.0.0.1:9/never-fetched", "<ok>"},
        {"https://example.invalid", "<ok>"},
        {"file://" + package.string() + "/gone.html", "local view entry does not exist or is not a file: file://" +
                                                          package.string() + "/gone.html"},
        {"file://" + package.string(), "local view entry does not exist or is not a file: file://" + package.string()},
        {"file://example.com" + package.string() + "/main.js",
         "view entry is not a valid local file URL: file://example.com" + package.string() + "/main.js"},
        {"http://", "view entry is not a valid URL: http://: empty host"},
        {"https://a:99999/", "view entry is not a valid URL: https://a:99999/: invalid port number"},
        {"https://a b/", "view entry is not a valid URL: https://a b/: invalid domain character"},
        {"http://1.2.3.999/", "view entry is not a valid URL: http://1.2.3.999/: invalid IPv4 address"},
        // The local server's port on the loopback interface, however it is written.
        {"http://127.0.0.1:4875/api/pco?cmd=id", "view entry cannot be loaded: http://127.0.0.1:4875/api/pco?cmd=id: "
                                                 "connections to port 4875 on a loopback address are not allowed"},
        {"https://LOCALHOST.:4875", "view entry cannot be loaded: https://LOCALHOST.:4875: connections to port 4875 "
                                    "on a loopback address are not allowed"},
        {"http://0x7f.1:4875/", "view entry cannot be loaded: http://0x7f.1:4875/: connections to port 4875 on a "
                                "loopback address are not allowed"},
        {"http://ｌｏｃａｌｈｏｓｔ:4875/", "view entry cannot be loaded: http://ｌｏｃａｌｈｏｓｔ:4875/: connections to port "
                                           "4875 on a loopback address are not allowed"},
        {"http://127。0。0。1:4875/", "view entry cannot be loaded: http://127。0。0。1:4875/: connections to port 4875 "
                                     "on a loopback address are not allowed"},
        {"http://local\u200Dhost/", "view entry is not a valid URL: http://local\u200Dhost/: invalid international "
                                    "domain name"},
        {"http://127.0.0.1:4876/", "<ok>"},
        {"http://192.168.1.2:4875/", "<ok>"},
        {"ftp://example.com/x", "view entry uses an unsupported protocol: ftp://example.com/x"},
        {"HTTP://example.com", "view entry uses an unsupported protocol: HTTP://example.com"},
        {"about:blank", "view entry must be a safe package-relative path: about:blank"},
        {"index.html", "view entry must be a safe package-relative path: index.html"},
    };
    for (const auto& [entry, expected] : rows) EXPECT_EQ(entry_failure(entry), expected) << entry;
}

// The result has two layers: the outer one fails for a file URL with a foreign host, and the inner
// one is empty when the entry is no file URL. A caller must test both before using the path.
TEST(LocalViewEntryPath, FileUrlsGiveTheirDecodedPathAndOthersNone) {
    // Dot segments are removed even when encoded, so /a/%2e%2E/c becomes /c. Surrounding blanks
    // are trimmed and backslashes count as slashes. A text that cannot be parsed as a URL gives an
    // empty result, not an error.
    const std::pair<std::string_view, std::optional<std::string>> rows[] = {
        {"./index.html", std::nullopt},
        {"https://example.com/a", std::nullopt},
        {"about:blank", std::nullopt},
        {"file://exa mple/x", std::nullopt},  // no URL at all
        {"file:///a/b%20c.html?q#f", "/a/b c.html"},
        {"file:///a/./b/../c", "/a/c"},
        {"file:///a/%2e%2E/c", "/c"},
        {"file:/a", "/a"},
        {"  file:\\\\localhost\\a\\b\t", "/a/b"},
        {"file://LOCALHOST/a", "/a"},
        {"file:///", "/"},
        {"file://localhost", "/"},
    };
    for (const auto& [entry, expected] : rows) {
        const auto path = local_view_entry_path(entry);
        // Stops before the outer result is dereferenced below.
        ASSERT_TRUE(path) << entry;
        EXPECT_EQ(path->has_value() ? std::optional<std::string>(path->value().string()) : std::nullopt, expected)
            << entry;
    }
    for (const std::string_view entry : {"file://host/a", "file://127.0.0.1/a", "file://[::1]/a"})
        EXPECT_EQ(local_view_entry_path(entry).error().message,
                  "view entry is not a valid local file URL: " + std::string(entry));
}

}  // namespace
}  // namespace vantrel::packages
