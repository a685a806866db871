/*
 * Describes one path as a file-tree node. A single stat call supplies the kind, time and size,
 * while the name comes from the path's text and the extension from that name.
 */
#include "subsystems/tov/server/logic/file_nodes.h"

#include <sys/stat.h>

#include <cerrno>

#include "base/text/utf8.h"

namespace vantrel::tov {

namespace {

unsigned __int128 milliseconds_since_epoch(const struct timespec& time) {
    if (time.tv_sec < 0) return 0;
    // Widened before multiplying, so large times cannot overflow. The nanoseconds are cut, not
    // rounded: 1 s and 999,999,999 ns give 1999.
    return static_cast<unsigned __int128>(time.tv_sec) * 1000 +
           static_cast<unsigned __int128>(time.tv_nsec / 1'000'000);
}

}  // namespace

std::string path_name(const std::filesystem::path& path) {
    std::string last;
    for (const auto& part : path.relative_path()) {
        const std::string text = part.string();
        // A trailing slash yields an empty last part; skipping it makes "a/b/" and "a/b/." both
        // give "b".
        if (text.empty() || text == ".") continue;
        last = text;
    }
    if (last == "..") return {};
    return text::from_utf8_lossy(last);
}

std::string file_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    // Only the last dot counts: "a.tar.gz" gives "gz", and "name." gives an empty extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(name.substr(dot + 1));
}

ErrorOr<FileNode> build_file_node(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return make_error(Error::from_errno(errno));

    FileNode node;
    node.path = text::from_utf8_lossy(path.native());
    node.name = path_name(path);
    node.modification = milliseconds_since_epoch(info.st_mtim);
    if (S_ISDIR(info.st_mode)) {
        node.type = "folder";
        node.leaf = false;
    } else {
        node.type = "file";
        node.leaf = true;
        node.extension = file_extension(node.name);
    }
    if (S_ISREG(info.st_mode)) node.size = static_cast<std::uint64_t>(info.st_size);
    return node;
}

}  // namespace vantrel::tov
