// One node of a file-tree reply, and its two written forms.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

struct FileNode {
    std::string type;  // "folder" or "file"
    std::string path;
    std::string name;
    bool leaf = true;
    std::vector<FileNode> child_nodes;
    // Milliseconds since the Unix epoch; written under the key "modfication" (sic).
    unsigned __int128 modification = 0;
    std::string extension;
    std::uint64_t size = 0;

    friend bool operator==(const FileNode&, const FileNode&) = default;
};

inline constexpr std::string_view kNumberOutOfRange = "number out of range";

// Compact JSON array; each object's keys in the order "type", "path", "name", "leaf",
// "childNodes", "modfication", "extension", "size", the 128-bit time written in full.
std::string serialize_file_node(std::span<const FileNode> nodes);

// A generic JSON array (keys sorted like every generic object); a time that does not fit
// in 64 bits fails the whole conversion with "number out of range".
ErrorOr<json::Value> file_node_to_value(std::span<const FileNode> nodes);

}  // namespace vantrel::tov
