/*
 * Checks path texts before they reach system calls, and joins or splits them. Joining and
 * splitting work on the text alone, so ".." and links are not resolved.
 */
#include "sdk/fs/system_path.h"

#include <sys/stat.h>

#include "sdk/fs/fs_texts.h"

namespace vantrel::sdk::fs {

namespace {

// Drops trailing separators and "." components, keeping a lone root.
std::string_view trim_end(std::string_view path) {
    for (;;) {
        if (path.size() > 1 && path.ends_with('/')) {
            path.remove_suffix(1);
        } else if (path.ends_with("/.")) {
            // Only the dot goes; the next round drops the slash unless it is the root: "/a/."
            // becomes "/a/", then "/a", while "/." stops at "/".
            path.remove_suffix(1);
        } else {
            return path;
        }
    }
}

}  // namespace

ErrorOr<const char*> system_path(const std::string& path) {
    if (path.find('\0') != std::string::npos) return make_error(std::string(texts::nul_in_path));
    // The pointer borrows from `path` and is valid only while that string lives unchanged.
    return path.c_str();
}

bool path_exists(const std::string& path) {
    const auto checked = system_path(path);
    struct stat status {};
    return checked && ::stat(*checked, &status) == 0;
}

std::string join_path(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.ends_with('/')) joined.push_back('/');
    joined += name;
    return joined;
}

std::optional<std::string> parent_folder(std::string_view path) {
    const std::string_view trimmed = trim_end(path);
    if (trimmed.empty() || trimmed == "/") return std::nullopt;
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    // Keeping the slash in the cut makes "/a" give "/" and not "".
    return std::string(trim_end(trimmed.substr(0, slash + 1)));
}

}  // namespace vantrel::sdk::fs
