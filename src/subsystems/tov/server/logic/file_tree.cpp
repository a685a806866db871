#include "subsystems/tov/server/logic/file_tree.h"

#include <filesystem>
#include <system_error>

#include "subsystems/tov/server/logic/file_nodes.h"
#include "subsystems/tov/server/logic/path_opening.h"
#include "subsystems/tov/server/logic/request_path.h"
#include "subsystems/tov/server/logic/user_folders.h"
#include "subsystems/tov/server/logic/volumes.h"

namespace vantrel::tov {

namespace {

namespace fs = std::filesystem;

std::vector<FileNode> root_nodes() {
    std::vector<FileNode> nodes;
    for (const fs::path& folder : main_user_folders())
        if (auto node = build_file_node(folder)) nodes.push_back(std::move(*node));
    for (FileNode& volume : mounted_volume_nodes()) nodes.push_back(std::move(volume));
    return nodes;
}

std::vector<FileNode> folder_nodes(const fs::path& folder) {
    std::vector<FileNode> nodes;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return nodes;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (auto node = build_file_node(folder / it->path().filename())) nodes.push_back(std::move(*node));
    }
    return nodes;
}

}  // namespace

std::vector<FileNode> list_tree_nodes(const IfsPost& request) {
    if (request.kind == "root") return root_nodes();
    if (request.kind != "folder" && request.kind != "file") return {};
    // A path that names no file gives no nodes and opens nothing.
    const auto path = decode_request_path(request.path);
    if (!path) return {};
    if (request.kind == "folder") return folder_nodes(*path);
    (void)open_with_opener(*path);
    return {};
}

}  // namespace vantrel::tov
