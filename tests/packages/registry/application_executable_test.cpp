// Which program of its package an application may run: the path rules, the program built for
// this target beside the plain one, and nothing outside the package.
#include "packages/registry/application_executable.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/target_triple.h"
#include "support/temp_dir.h"

namespace vantrel::packages {
namespace {

namespace fs = std::filesystem;

// Registers two applications over the same package folder: app.one starts its paths at the package
// itself, app.src at the subfolder "src". The difference lets the tests tell the starting folder
// from the boundary that a program may not cross.
class ApplicationExecutable : public ::testing::Test {
protected:
    ApplicationExecutable() {
        // Creates the package folder and the deepest folder at once, because the symbolic links
        // made later need an existing parent.
        fs::create_directories(package / "src" / "bin");
        RegistryTable table;
        table.emplace("app.one", RegisteredApplication{"One", package, package, {}});
        table.emplace("app.src", RegisteredApplication{"Src", package, package / "src", {}});
        EXPECT_TRUE(registry.replace(std::move(table)));
    }
    // Writes through the temporary folder under "pkg", which is the same place as the package
    // member, so expected paths can be built from that member.
    void file(const fs::path& relative) { temp.write(fs::path("pkg") / relative, "#!/bin/sh\n"); }
    // Folds success and failure into one string, so a row can hold either a path or a message.
    std::string resolved(std::string_view path, std::string_view id = "app.one") {
        auto result = resolve_application_executable(registry, id, path);
        return result ? result->string() : result.error().message;
    }

    vantrel::testing::TempDir temp{"app-executable"};
    // The parent is made canonical because "pkg" does not exist yet and fs::canonical needs an
    // existing path. Results come back with links followed, so if the temporary folder were itself
    // reached through a link, the string comparisons would fail without this.
    const fs::path package = fs::canonical(temp.path()) / "pkg";
    ApplicationPackageRegistry registry;
};

TEST_F(ApplicationExecutable, PathsMustStayRelativeWithoutGoingUp) {
    file("tool");
    file("bin/tool");
    const std::string tool = (package / "tool").string();
    const std::string bin_tool = (package / "bin" / "tool").string();
    struct Case {
        const char* path;
        std::string outcome;
    };
    // The program exists under both names, so the accepted rows show how the path is cleaned:
    // "bin//tool" and "bin/./tool" both give bin/tool. "bin/.." is refused for its "..", although
    // it stays within the package.
    const Case cases[] = {
        {"", "invalid application executable path: "},
        {"/usr/bin/env", "invalid application executable path: /usr/bin/env"},
        {"../other/tool", "invalid application executable path: ../other/tool"},
        {"bin/../../x", "invalid application executable path: bin/../../x"},
        {"bin/..", "invalid application executable path: bin/.."},
        {"./bin/tool", bin_tool},
        {"bin//tool", bin_tool},
        {"bin/./tool", bin_tool},
        {"tool", tool},
    };
    for (const Case& c : cases) EXPECT_EQ(resolved(c.path), c.outcome) << c.path;
    // Both the id and the path are wrong here, so the message reveals which check comes first.
    EXPECT_EQ(resolved("../x", "app.unknown"), "application package is not registered")
        << "the id is looked up before the path";
}

// The target triple goes before the last extension only: archive.tar.gz is looked for as
// archive.tar-<triple>.gz. A name without an extension gets it at the end.
TEST_F(ApplicationExecutable, TheProgramForThisTargetStandsInForAMissingPlainOne) {
    const std::string triple(kTargetTriple);
    file("bin/only-" + triple);
    file("bin/both");
    file("bin/both-" + triple);
    file("bin/run-" + triple + ".sh");
    file("bin/archive.tar-" + triple + ".gz");
    fs::create_directories(package / "bin" / "folder");
    file("bin/folder-" + triple);
    EXPECT_EQ(resolved("bin/only"), (package / "bin" / ("only-" + triple)).string());
    EXPECT_EQ(resolved("bin/both"), (package / "bin" / "both").string()) << "the plain name wins";
    EXPECT_EQ(resolved("bin/run.sh"), (package / "bin" / ("run-" + triple + ".sh")).string());
    EXPECT_EQ(resolved("bin/archive.tar.gz"), (package / "bin" / ("archive.tar-" + triple + ".gz")).string());
    EXPECT_EQ(resolved("bin/folder"), (package / "bin" / ("folder-" + triple)).string()) << "a folder does not count";
    // When neither name exists, the message gives the plain path and does not mention the second
    // name that was tried.
    EXPECT_EQ(resolved("bin/none"), "application executable does not exist at " + (package / "bin/none").string());
}

TEST_F(ApplicationExecutable, PathsStartAtTheRootFolderAndNeverLeaveThePackage) {
    file("src/tool");
    file("inside");
    temp.write("elsewhere", "#!/bin/sh\n");
    temp.write("pkg-sibling/tool", "#!/bin/sh\n");
    // This link leaves "src" but stays in the package, so it is accepted and the result is its
    // target, not the link.
    fs::create_symlink(package / "inside", package / "src" / "bin" / "link-in");
    fs::create_symlink(temp.path() / "elsewhere", package / "src" / "bin" / "link-out");
    // The target's path starts with the same characters as the package's path, so a plain text
    // prefix check would wrongly let it through.
    fs::create_symlink(fs::canonical(temp.path()) / "pkg-sibling" / "tool", package / "src" / "bin" / "sibling");
    EXPECT_EQ(resolved("tool", "app.src"), (package / "src" / "tool").string());
    EXPECT_EQ(resolved("missing", "app.src"),
              "application executable does not exist at " + (package / "src" / "missing").string());
    EXPECT_EQ(resolved("bin/link-in", "app.src"), (package / "inside").string());
    EXPECT_EQ(resolved("bin/link-out", "app.src"), "application executable escapes its package");
    EXPECT_EQ(resolved("bin/sibling", "app.src"), "application executable escapes its package")
        << "a folder whose name begins with the package's is not inside it";
}

}  // namespace
}  // namespace vantrel::packages
