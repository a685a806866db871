#include "packages/application/discovery/local_view_folders.h"

#include "base/text/utf8.h"
#include "packages/application/discovery/discovery_texts.h"
#include "packages/paths/file_checks.h"
#include "packages/paths/view_entry.h"

namespace vantrel::packages {

namespace {

std::string path_text(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

}  // namespace

ErrorOr<LocalViewFolders> local_view_folders(const std::vector<ApplicationManifest>& applications) {
    LocalViewFolders folders;
    for (const auto& manifest : applications) {
        for (const auto& view : manifest.contributes.views) {
            const auto local = TRY(local_view_entry_path(view.entry));
            if (!local) continue;
            const auto file = canonical_path(*local);
            if (!file) return make_error(texts::unresolvable_local_view(path_text(*local), file.error().message));
            if (!file->has_relative_path()) return make_error(texts::local_view_without_parent(path_text(*local)));
            folders.insert({manifest.id, file->parent_path()});
        }
    }
    return folders;
}

ErrorOr<void> allow_local_view_folders(const LocalViewFolders& folders, LocalAssetScope* scope,
                                       const std::filesystem::path& home) {
    const auto canonical_home = canonical_path(home);
    for (const auto& [application_id, folder] : folders) {
        const bool too_wide = folder == folder.root_path() || folder == home ||
                              (canonical_home && folder == *canonical_home);
        if (too_wide) return make_error(texts::could_not_allow_folder(path_text(folder), texts::folder_too_wide));
        if (!scope) return make_error(texts::could_not_allow_folder(path_text(folder), texts::no_asset_protocol));
        if (auto allowed = scope->allow_application_directory(folder, application_id); !allowed)
            return make_error(texts::could_not_allow_folder(path_text(folder), allowed.error().message));
    }
    return {};
}

}  // namespace vantrel::packages
