/*
 * Checks that a path from the manifest names a regular file inside its package. The form is
 * checked first, on the text alone; then the path is resolved and the result compared with the
 * canonical package folder.
 */
#include "packages/paths/package_file.h"

#include <algorithm>

#include "packages/paths/file_checks.h"
#include "packages/paths/path_texts.h"

namespace vantrel::packages {

namespace {

// Begins with "./" and has no ".." part between the "/" separators.
bool has_safe_form(std::string_view path) { return path.starts_with("./") && !steps_up(path); }

}  // namespace

std::string package_path_text(std::string_view value) {
    std::string path(value);
    std::ranges::replace(path, '\\', '/');
    return path;
}

ErrorOr<void> resolve_package_file(const PackageFolder& package, std::string_view field, std::string_view value) {
    const std::string relative = package_path_text(value);
    if (!has_safe_form(relative)) return make_error(texts::unsafe_package_path(field, value));
    // Checked before the file, so that an unusable package folder is not reported as a missing
    // file.
    const auto& root = package.canonical();
    if (!root) return make_error(texts::unresolvable_package_root(root.error().message));
    bool seen_as_file = false;
    auto file = package.canonical_below(relative, &seen_as_file);
    if (!file) return make_error(texts::package_file_missing(field, value, file.error().message));
    // A symbolic link can lead outside even when the form is right, hence the comparison of
    // canonical paths. The system is asked about the file type only if the lookup did not already
    // see a regular file.
    if (!lies_within(*file, *root) || !(seen_as_file || names_regular_file(*file)))
        return make_error(texts::package_file_escapes(field, value));
    return {};
}

}  // namespace vantrel::packages
