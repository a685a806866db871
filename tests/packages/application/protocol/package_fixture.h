// Two installed packages in a fresh folder, registered as "app.a" and "sdk", and a file
// outside both that links point to.
#pragma once

#include <filesystem>

#include "packages/registry/application_package_registry.h"
#include "support/temp_dir.h"

namespace vantrel::packages::test {

// Builds the whole tree and its registry in the constructor, so a test gets a complete set by
// declaring one object. The order matters: files are written before the links to them, and the
// folders exist before canonical() is called, which throws for a missing path. Tests then read the
// registry and compare results with package_file().
class InstalledPackages {
public:
    InstalledPackages() {
        namespace fs = std::filesystem;
        temp_.write("outside/secret.js", "secret");
        temp_.write("a/main.js", "main");
        temp_.write("a/assets/app.js", "app");
        temp_.write("a/assets/app.mjs", "module");
        temp_.write("a/assets/app.js.map", "{}");
        temp_.write("a/dist/worker.js", "worker");
        temp_.write("a/LICENSE", "license");
        temp_.write("a/.js", "dot");
        temp_.write("a/index.html", "<html><head></head><script src=\"/main.js\"></script></html>");
        temp_.write("a/page.htm", "<p><img src=\"/i.png\"></p>");
        // The lone byte E9 makes this page invalid UTF-8, although it has a closing head and a
        // root-relative value.
        temp_.write("a/latin1.html", "<p>caf\xE9</p><script src=\"/main.js\"></script></head>");
        // These contents differ from the built SDK modules, so a response body shows which of the
        // two sources answered.
        temp_.write("sdk/x.js", "package file");
        temp_.write("sdk/fs.js", "package file");
        fs::create_symlink(temp_ / "a/assets/app.js", temp_ / "a/link-in.js");
        fs::create_symlink(temp_ / "outside/secret.js", temp_ / "a/link-out.js");
        fs::create_symlink(temp_ / "outside", temp_ / "a/outside-folder");

        const auto package = fs::canonical(temp_ / "a");
        RegistryTable table;
        table.emplace("app.a", RegisteredApplication{"A", package, package / "dist", {}});
        const auto sdk = fs::canonical(temp_ / "sdk");
        table.emplace("sdk", RegisteredApplication{"Sdk", sdk, sdk, {}});
        (void)registry_.replace(std::move(table));
    }

    [[nodiscard]] const ApplicationPackageRegistry& registry() const { return registry_; }
    [[nodiscard]] std::filesystem::path package_file(const std::filesystem::path& name) const {
        // Resolves links and throws when the file is absent, so expected names must exist in the
        // tree.
        return std::filesystem::canonical(temp_ / "a" / name);
    }

private:
    vantrel::testing::TempDir temp_{"vantrel-packages"};
    ApplicationPackageRegistry registry_;
};

}  // namespace vantrel::packages::test
