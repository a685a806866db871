/*
 * Answers questions about paths. canonical_path and names_regular_file ask the file system and
 * reject a NUL byte first; steps_up and lies_within work on the path text alone.
 */
#include "packages/paths/file_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace vantrel::packages {

namespace {

bool holds_nul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

}  // namespace

ErrorOr<std::filesystem::path> canonical_path(const std::filesystem::path& path) {
    if (holds_nul(path)) return make_error(Error::from_errno(EINVAL));
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    return canonical;
}

bool names_regular_file(const std::filesystem::path& path) {
    struct stat status {};
    // The NUL check must come first, because c_str() would end the path there. Any stat failure,
    // such as a missing file or denied access, counts as false.
    return !holds_nul(path) && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool steps_up(std::string_view path) {
    while (!path.empty()) {
        const auto slash = path.find('/');
        // Whole parts are compared: "a/../b" steps up, "a..b" does not.
        if (path.substr(0, slash) == "..") return true;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

// Comparing parts rather than characters keeps "/a/bc" out of "/a/b".
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto inner = path.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++inner) {
        if (part->empty() && std::next(part) == folder.end()) break;  // a trailing "/" of the folder
        if (inner == path.end() || *inner != *part) return false;
    }
    return true;
}

}  // namespace vantrel::packages
