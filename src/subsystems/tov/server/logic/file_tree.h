// One level of the file tree a client page browses.
#pragma once

#include <vector>

#include "subsystems/tov/server/models/file_node.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

// By `kind` (exact text):
//   "root":   the user's main folders that exist (pictures, documents, downloads, desktop),
//             then the mounted volumes;
//   "folder": one node per entry of the folder `path` (decoded), in the order the file system
//             gives them, hidden entries included; entries whose metadata cannot be read are
//             left out, and an unreadable folder gives no nodes;
//   "file":   opens `path` (decoded) with the desktop's default application, ignoring a
//             failure, and gives no nodes;
//   anything else: no nodes.
// Never fails.
std::vector<FileNode> list_tree_nodes(const IfsPost& request);

}  // namespace vantrel::tov
