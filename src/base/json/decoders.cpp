/*
 * Turns a parsed node into a string, boolean, double or generic value. The scalar decoders check
 * the kind first, because on another kind the node's accessors return false, 0 or an empty string
 * instead of failing.
 */
#include "base/json/decoder.h"

namespace vantrel::json {

ErrorOr<std::string> Decoder<std::string>::decode(const Node& node) {
    if (node.kind() != Node::Kind::string) return std::unexpected(invalid_type(node, expected));
    return node.as_string();
}

ErrorOr<bool> Decoder<bool>::decode(const Node& node) {
    if (node.kind() != Node::Kind::boolean) return std::unexpected(invalid_type(node, expected));
    return node.as_bool();
}

ErrorOr<double> Decoder<double>::decode(const Node& node) {
    switch (node.kind()) {
        case Node::Kind::integer:
        case Node::Kind::unsigned_integer:
        // An integer is accepted and converted, so `5` decodes to 5.0; beyond 2^53 it may be
        // rounded.
        case Node::Kind::floating: return node.as_double();
        default: return std::unexpected(invalid_type(node, expected));
    }
}

ErrorOr<Value> Decoder<Value>::decode(const Node& node) { return node.to_value(); }

ErrorOr<Value> Decoder<Value>::decode(Node&& node) { return std::move(node).to_value(); }

}  // namespace vantrel::json
