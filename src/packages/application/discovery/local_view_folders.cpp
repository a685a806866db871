/*
 * Works in two steps around one set of application and folder pairs. The first step resolves view
 * entries to canonical folders and drops from the scan an application that asks for too wide a
 * folder. The second hands the remaining pairs to the asset scope. Both use the same width test,
 * so the second step holds even for a set that was built elsewhere.
 */
#include "packages/application/discovery/local_view_folders.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/text/utf8.h"
#include "packages/application/discovery/discovery_texts.h"
#include "packages/paths/file_checks.h"
#include "packages/paths/view_entry.h"

namespace vantrel::packages {

namespace {

std::string path_text(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

// The folders that are never allowed: the file system's root and the home folder itself.
class TooWide {
public:
    // The home folder is kept as given and in canonical form, so a home reached through a symbolic
    // link still matches a canonical view folder.
    explicit TooWide(const std::filesystem::path& home) : home_(home), canonical_home_(canonical_path(home)) {}

    [[nodiscard]] bool operator()(const std::filesystem::path& folder) const {
        // If the home folder could not be resolved, only its given form is compared.
        return folder == folder.root_path() || folder == home_ || (canonical_home_ && folder == *canonical_home_);
    }

private:
    std::filesystem::path home_;
    ErrorOr<std::filesystem::path> canonical_home_;
};

// The package folder's name, as discovery's diagnostics name a package.
std::string package_folder_name(const DiscoveryScan& scan, const std::string& id) {
    // Needs the table entry still in place, so it is called before the application is erased.
    const auto entry = scan.table.find(id);
    if (entry == scan.table.end()) return id;
    return text::from_utf8_lossy(entry->second.package_directory.filename().native());
}

}  // namespace

ErrorOr<LocalViewFolders> local_view_folders(DiscoveryScan& scan, const std::filesystem::path& home) {
    const TooWide too_wide(home);
    LocalViewFolders folders;
    std::vector<std::string> left_out;
    for (const auto& manifest : scan.discovery.applications) {
        // Collected apart, so an application with one folder too wide adds none of its others.
        LocalViewFolders own;
        std::optional<std::filesystem::path> widening;
        for (const auto& view : manifest.contributes.views) {
            const auto local = TRY(local_view_entry_path(view.entry));
            if (!local) continue;
            const auto file = canonical_path(*local);
            if (!file) return make_error(texts::unresolvable_local_view(path_text(*local), file.error().message));
            // A path such as "/" has nothing below the root; "/page.html" passes here, but its
            // parent "/" is then too wide.
            if (!file->has_relative_path()) return make_error(texts::local_view_without_parent(path_text(*local)));
            const auto folder = file->parent_path();
            // The first such folder is kept, which gives one diagnostic per application.
            if (too_wide(folder) && !widening) widening = folder;
            own.insert({manifest.id, folder});
        }
        if (!widening) {
            folders.merge(own);
            continue;
        }
        scan.discovery.diagnostics.push_back(
            {package_folder_name(scan, manifest.id), texts::could_not_allow_folder(path_text(*widening), texts::folder_too_wide)});
        left_out.push_back(manifest.id);
    }
    // Erased after the loop, which is still walking the same vector of applications.
    for (const auto& id : left_out) {
        scan.table.erase(id);
        std::erase_if(scan.discovery.applications, [&](const ApplicationManifest& manifest) { return manifest.id == id; });
    }
    return folders;
}

ErrorOr<void> allow_local_view_folders(const LocalViewFolders& folders, LocalAssetScope* scope,
                                       const std::filesystem::path& home) {
    const TooWide too_wide(home);
    for (const auto& [application_id, folder] : folders) {
        if (too_wide(folder)) return make_error(texts::could_not_allow_folder(path_text(folder), texts::folder_too_wide));
        // Checked inside the loop, so an empty set succeeds without a scope.
        if (!scope) return make_error(texts::could_not_allow_folder(path_text(folder), texts::no_asset_protocol));
        if (auto allowed = scope->allow_application_directory(folder, application_id); !allowed)
            return make_error(texts::could_not_allow_folder(path_text(folder), allowed.error().message));
    }
    return {};
}

}  // namespace vantrel::packages
