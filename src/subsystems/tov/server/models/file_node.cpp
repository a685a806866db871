/*
 * Writes trees of file nodes either as JSON text or as a generic JSON value, both by recursion
 * over the child nodes. The text form is assembled by hand, which keeps the key order fixed and
 * lets 128-bit times through in full. The value form has only 64 bits for a time and can therefore
 * fail.
 */
#include "subsystems/tov/server/models/file_node.h"

#include <algorithm>
#include <limits>

namespace vantrel::tov {

namespace {

// Digits come out lowest first and are reversed at the end: 120 gives "021", then "120".
std::string decimal(unsigned __int128 value) {
    // The loop below would yield an empty string for zero, and so broken JSON.
    if (value == 0) return "0";
    std::string digits;
    while (value != 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// The JSON writer adds the quotes and escapes, so names containing quotes or backslashes keep the
// text valid.
std::string quoted(const std::string& text) { return json::write(json::Value(text)); }

void append_nodes(std::string& out, std::span<const FileNode> nodes) {
    out.push_back('[');
    bool first = true;
    for (const FileNode& node : nodes) {
        if (!first) out.push_back(',');
        first = false;
        out += R"({"type":)" + quoted(node.type);
        out += R"(,"path":)" + quoted(node.path);
        out += R"(,"name":)" + quoted(node.name);
        out += node.leaf ? R"(,"leaf":true)" : R"(,"leaf":false)";
        out += R"(,"childNodes":)";
        // A node without children writes "[]", which ends the recursion; the key is present even
        // for a leaf.
        append_nodes(out, node.child_nodes);
        out += R"(,"modfication":)" + decimal(node.modification);
        out += R"(,"extension":)" + quoted(node.extension);
        out += R"(,"size":)" + std::to_string(node.size);
        out.push_back('}');
    }
    out.push_back(']');
}

}  // namespace

std::string serialize_file_node(std::span<const FileNode> nodes) {
    std::string out;
    append_nodes(out, nodes);
    return out;
}

ErrorOr<json::Value> file_node_to_value(std::span<const FileNode> nodes) {
    json::Value array = json::Value::array();
    for (const FileNode& node : nodes) {
        // The check must precede the cast below, which would silently drop the high bits: 2^64
        // would become 0.
        if (node.modification > std::numeric_limits<std::uint64_t>::max())
            return make_error(std::string(kNumberOutOfRange));
        json::Value object = json::Value::object();
        object["type"] = node.type;
        object["path"] = node.path;
        object["name"] = node.name;
        object["leaf"] = node.leaf;
        // A failure at any depth is passed up here, so no partial tree is returned.
        object["childNodes"] = TRY(file_node_to_value(node.child_nodes));
        object["modfication"] = static_cast<std::uint64_t>(node.modification);
        object["extension"] = node.extension;
        object["size"] = node.size;
        array.push_back(std::move(object));
    }
    return array;
}

}  // namespace vantrel::tov
