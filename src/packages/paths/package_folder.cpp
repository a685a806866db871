#include "packages/paths/package_folder.h"

#include <sys/stat.h>

#include "packages/paths/file_checks.h"

namespace vantrel::packages {

const ErrorOr<std::filesystem::path>& PackageFolder::canonical() const {
    if (!canonical_) canonical_ = canonical_path(folder_);
    return *canonical_;
}

ErrorOr<std::filesystem::path> PackageFolder::canonical_below(std::string_view relative, bool* regular_file) const {
    if (regular_file) *regular_file = false;
    // Below a canonical folder, a path none of whose parts is a symbolic link is canonical as
    // it stands: one lstat per part instead of resolving every part of the whole path again.
    // Anything else (a link, a missing part, a trailing "/") is left to the full resolution.
    const auto& root = canonical();
    if (root && !relative.ends_with('/') && relative.find('\0') == std::string_view::npos) {
        std::filesystem::path resolved = *root;
        bool plain = true;
        bool last_is_file = false;
        std::string_view rest = relative;
        while (plain && !rest.empty()) {
            const auto slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            if (part.empty() || part == ".") {
                plain = !last_is_file;  // "file/." is no path: the full resolution says so
                continue;
            }
            if (part == "..") {
                plain = false;
                break;
            }
            resolved /= part;
            struct stat status {};
            plain = ::lstat(resolved.c_str(), &status) == 0 && !S_ISLNK(status.st_mode);
            last_is_file = plain && S_ISREG(status.st_mode);
        }
        if (plain) {
            if (regular_file) *regular_file = last_is_file;
            return resolved;
        }
    }
    return canonical_path(folder_ / relative);
}

}  // namespace vantrel::packages
