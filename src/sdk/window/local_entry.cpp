/*
 * Turns a file path into the URL a window loads, through checks that run in order on the canonical
 * path and end at the first failure. The scope is widened only once they have all passed, so a
 * refused file leaves no folder allowed.
 */
#include "sdk/window/local_entry.h"

#include <fmt/format.h>

#include "shell/dispatch/command_texts.h"
#include "packages/paths/file_checks.h"
#include "sdk/window/entry_url.h"
#include "sdk/window/window_texts.h"

namespace vantrel::sdk::window {

ErrorOr<std::string> allow_local_window_entry(const std::filesystem::path& path, const LocalEntryAccess& access,
                                              packages::LocalAssetScope& scope) {
    const auto file = packages::canonical_path(path);
    if (!file) return make_error(fmt::format(fmt::runtime(texts::local_unresolved), file.error().message));
    if (!packages::names_regular_file(*file)) return make_error(std::string(texts::local_not_file));
    if (!file->has_relative_path()) return make_error(std::string(texts::local_no_parent));
    // Compared on the canonical path, so "<package>/../other.html" counts as outside the package
    // and needs the permission.
    if (!access.reads_local_files && !packages::lies_within(*file, access.package_directory))
        return make_error(dispatch::texts::missing_permission(access.application_id, texts::local_files_permission));
    if (auto allowed = scope.allow_application_directory(file->parent_path(), access.application_id); !allowed)
        return make_error(fmt::format(fmt::runtime(texts::local_not_allowed), allowed.error().message));
    return local_entry_url(access.application_id, *file);
}

}  // namespace vantrel::sdk::window
