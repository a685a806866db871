/*
 * Decides whether a named folder counts as a removable package, and removes it. A request passes a
 * link check on the applications folder, rules on the bare name, a link walk through the package,
 * and last a comparison of canonical paths. Deletion runs that whole chain again rather than
 * relying on an earlier answer, then removes the canonical path the chain returned.
 */
#include "sdk/application_manager/application_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "sdk/application_manager/manager_texts.h"

namespace vantrel::sdk::application_manager {

namespace stdfs = std::filesystem;

namespace {

ErrorOr<stdfs::path> canonical_path(const stdfs::path& path) {
    std::error_code error;
    auto resolved = stdfs::canonical(path, error);
    if (error) return make_error(Error::from_errno(error.value()));
    return resolved;
}

}  // namespace

ErrorOr<void> reject_linked_application_path(const stdfs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return make_error(Error::from_errno(errno));
    if (S_ISLNK(status.st_mode)) return make_error(std::string(texts::linked_path));
    return {};
}

ErrorOr<void> reject_linked_application_tree(const stdfs::path& path) {
    TRY(reject_linked_application_path(path));
    std::error_code error;
    if (!stdfs::is_directory(stdfs::symlink_status(path, error))) return {};
    stdfs::directory_iterator entries(path, error);
    if (error) return make_error(Error::from_errno(error.value()));
    for (; entries != stdfs::directory_iterator(); entries.increment(error)) {
        if (error) return make_error(Error::from_errno(error.value()));
        TRY(reject_linked_application_tree(entries->path()));
    }
    // A failed increment turns the iterator into the end iterator, so the loop simply stops; this
    // check keeps a half-read folder from passing as fully checked.
    if (error) return make_error(Error::from_errno(error.value()));
    return {};
}

ErrorOr<stdfs::path> resolve_removable_application_folder(const stdfs::path& applications, std::string_view name) {
    TRY(reject_linked_application_path(applications));
    // This must precede the join: appending an absolute name such as "/etc" to a path replaces the
    // whole path instead of extending it.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/:\\") != std::string_view::npos)
        return make_error(std::string(texts::invalid_folder));
    const stdfs::path canonical_applications = TRY(canonical_path(applications));
    const stdfs::path joined = applications / name;
    TRY(reject_linked_application_tree(joined));
    stdfs::path package = TRY(canonical_path(joined));
    std::error_code error;
    // Both sides are canonical because lstat inspects only the last path component, so links above
    // the applications folder are still allowed. A plain file inside the folder passes the parent
    // comparison and is refused by the directory test.
    if (package.parent_path() != canonical_applications || !stdfs::is_directory(joined, error))
        return make_error(std::string(texts::outside_folder));
    return package;
}

ErrorOr<void> delete_application_folder(const stdfs::path& applications, std::string_view name,
                                        const stdfs::path& expected) {
    const stdfs::path package = TRY(resolve_removable_application_folder(applications, name));
    if (package != expected) return make_error(std::string(texts::location_changed));
    std::error_code error;
    stdfs::remove_all(package, error);
    if (error)
        return make_error(fmt::format(fmt::runtime(texts::could_not_remove), Error::from_errno(error.value()).message));
    return {};
}

}  // namespace vantrel::sdk::application_manager
