#include "packages/application/discovery/scan.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "base/text/utf8.h"
#include "packages/application/discovery/discovery_texts.h"
#include "packages/manifest/load_manifest.h"
#include "packages/manifest/manifest_texts.h"
#include "packages/paths/file_checks.h"
#include "packages/paths/package_file.h"
#include "packages/paths/view_entry.h"
#include "runtime/spread.h"

namespace vantrel::packages {

namespace {

namespace stdfs = std::filesystem;

struct Accepted {
    ApplicationManifest manifest;
    RegisteredApplication entry;
};

std::string path_text(const stdfs::path& path) { return text::from_utf8_lossy(path.native()); }

bool by_order(const Accepted& a, const Accepted& b) { return a.manifest.order < b.manifest.order; }

// Creates the root and its missing parents (0777 less the file-creation mask).
std::optional<PackageDiagnostic> create_root(const stdfs::path& root) {
    std::error_code ec;
    stdfs::create_directories(root, ec);
    if (!ec) return std::nullopt;
    const std::string text = path_text(root);
    return PackageDiagnostic{text, texts::could_not_create_root(text, Error::from_errno(ec.value()).message)};
}

// The names of the root's entries that are folders themselves (symbolic links are not), in
// byte order.
ErrorOr<std::vector<std::string>> package_folders(const stdfs::path& root) {
    std::error_code ec;
    stdfs::directory_iterator listing(root, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    std::vector<std::string> names;
    for (; listing != stdfs::directory_iterator(); listing.increment(ec)) {
        std::error_code type_ec;
        if (listing->symlink_status(type_ec).type() == stdfs::file_type::directory && !type_ec)
            names.push_back(listing->path().filename().native());
        if (ec) break;
    }
    std::ranges::sort(names);
    return names;
}

// A local view page outside the package may only be shown by an application that may use
// the files of the disk.
ErrorOr<void> check_local_views(const ApplicationManifest& manifest, const stdfs::path& package) {
    if (std::ranges::find(manifest.permissions, "fs:readWrite") != manifest.permissions.end()) return {};
    for (const auto& view : manifest.contributes.views) {
        const auto local = local_view_entry_path(view.entry);
        if (!local || !*local) continue;
        const auto file = canonical_path(**local);
        if (file && !lies_within(*file, package)) return make_error(texts::outside_view_needs_fs(view.entry));
    }
    return {};
}

// The registry entry of a loaded manifest: its canonical package and main-script folders.
ErrorOr<RegisteredApplication> register_package(const ApplicationManifest& manifest, const PackageFolder& package) {
    const auto& package_directory = package.canonical();
    if (!package_directory)
        return make_error(texts::unresolvable_package(path_text(package.path()), package_directory.error().message));
    const std::string main = package_path_text(manifest.main);
    if ((package.path() / main).parent_path().empty()) return make_error(std::string(texts::main_without_parent));
    const auto slash = main.rfind('/');
    auto root_directory = package.canonical_below(slash == std::string::npos ? "" : std::string_view(main).substr(0, slash));
    if (!root_directory) return make_error(texts::unresolvable_main_folder(root_directory.error().message));
    TRY(check_local_views(manifest, *package_directory));
    return RegisteredApplication{manifest.name, *package_directory, std::move(*root_directory), manifest.permissions};
}

// What one package folder gives, looked at on its own: nothing (no manifest there), the
// manifest with its registry entry, or the first failure. A failure after the manifest loaded
// keeps the manifest's id, which still claims it within the root.
struct LoadedFolder {
    bool has_manifest = false;
    bool manifest_loaded = false;  // then `claimed_id` is its id
    std::optional<ApplicationManifest> manifest;
    std::optional<RegisteredApplication> entry;
    std::string claimed_id;
    std::string failure;
};

LoadedFolder load_folder(const PackageFolder& package) {
    LoadedFolder out;
    const stdfs::path manifest_path = package.path() / texts::manifest_file_name;
    if (!names_regular_file(manifest_path)) return out;
    out.has_manifest = true;
    auto manifest = load_application_manifest(package, manifest_path);
    if (!manifest) {
        out.failure = std::move(manifest).error().message;
        return out;
    }
    out.manifest_loaded = true;
    out.claimed_id = manifest->id;
    auto entry = register_package(*manifest, package);
    if (!entry) {
        out.failure = std::move(entry).error().message;
        return out;
    }
    out.manifest = std::move(*manifest);
    out.entry = std::move(*entry);
    return out;
}

// The accepted packages of one root, by "order" then folder name, and its own diagnostics. The
// folders are loaded side by side on the blocking pool (each load only reads); their results
// are then taken in name order, which alone decides which of two folders claims an id.
std::vector<Accepted> scan_root(const stdfs::path& root, std::vector<PackageDiagnostic>& diagnostics) {
    std::vector<Accepted> accepted;
    if (auto failed = create_root(root)) {
        diagnostics.push_back(std::move(*failed));
        return accepted;
    }
    const auto names = package_folders(root);
    if (!names) {
        const std::string text = path_text(root);
        diagnostics.push_back({text, texts::could_not_read_root(text, names.error().message)});
        return accepted;
    }
    // A listed folder is no link, so its canonical form is the root's joined with its name.
    const auto canonical_root = canonical_path(root);
    std::vector<LoadedFolder> loaded(names->size());
    rt::spread_over_blocking_pool(names->size(), [&](std::size_t i) {
        const std::string& name = (*names)[i];
        const PackageFolder package =
            canonical_root ? PackageFolder(root / name, *canonical_root / name) : PackageFolder(root / name);
        loaded[i] = load_folder(package);
    });
    std::set<std::string, std::less<>> claimed;
    for (std::size_t i = 0; i < names->size(); ++i) {
        LoadedFolder& folder = loaded[i];
        if (!folder.has_manifest) continue;
        const std::string name = text::from_utf8_lossy((*names)[i]);
        if (folder.manifest_loaded && !claimed.insert(folder.claimed_id).second) {
            diagnostics.push_back({name, texts::duplicate_application(folder.claimed_id)});
            continue;
        }
        if (!folder.manifest) {
            diagnostics.push_back({name, std::move(folder.failure)});
            continue;
        }
        accepted.push_back({std::move(*folder.manifest), std::move(*folder.entry)});
    }
    std::ranges::stable_sort(accepted, by_order);
    return accepted;
}

}  // namespace

DiscoveryScan scan_application_packages(const std::vector<stdfs::path>& roots) {
    DiscoveryScan scan;
    auto& diagnostics = scan.discovery.diagnostics;
    std::vector<stdfs::path> usable;
    for (const auto& root : roots) {
        if (auto failed = create_root(root))
            diagnostics.push_back(std::move(*failed));
        else
            usable.push_back(root);
    }
    std::vector<Accepted> applications;
    for (const auto& root : usable) {
        std::vector<PackageDiagnostic> own;
        for (auto& accepted : scan_root(root, own)) {
            if (scan.table.contains(accepted.manifest.id)) {
                diagnostics.push_back({path_text(root), texts::duplicate_application(accepted.manifest.id)});
                continue;
            }
            scan.table.emplace(accepted.manifest.id, std::move(accepted.entry));
            applications.push_back(std::move(accepted));
        }
        diagnostics.insert(diagnostics.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    std::ranges::stable_sort(applications, by_order);
    scan.discovery.applications.reserve(applications.size());
    for (auto& accepted : applications) scan.discovery.applications.push_back(std::move(accepted.manifest));
    return scan;
}

}  // namespace vantrel::packages
