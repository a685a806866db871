/*
 * Decodes both request types through one template that chooses by JSON kind: objects are first rid
 * of repeated keys, arrays are read as they stand, and other kinds are a type error.
 */
#include "sdk/http/request_records.h"

#include <algorithm>

namespace vantrel::json {

namespace {

// The object with only the last member of each key, where it first appeared; other values as
// they are.
Node later_members_win(const Node& node) {
    if (node.kind() != Node::Kind::object) return node;
    Node::Members kept;
    for (const auto& [key, value] : node.members()) {
        // A later value takes the earlier member's place: url=a, timeoutMs=5, url=b becomes url=b,
        // timeoutMs=5. Members of nested objects are left alone, so a header name given twice is
        // still there for the decoding of the headers field.
        auto same = std::ranges::find(kept, key, &Node::Members::value_type::first);
        if (same != kept.end())
            same->second = value;
        else
            kept.emplace_back(key, value);
    }
    return Node::object(std::move(kept), node.position());
}

template <class T>
ErrorOr<T> decode_request(const Node& node) {
    if (node.kind() == Node::Kind::object) return detail::decode_record_object<T>(later_members_win(node));
    if (node.kind() == Node::Kind::array) return detail::decode_record_array<T>(node);
    return std::unexpected(invalid_type(node, "struct " + std::string(Record<T>::name)));
}

}  // namespace

ErrorOr<sdk::http::HttpRequest> Decoder<sdk::http::HttpRequest>::decode(const Node& node) {
    return decode_request<sdk::http::HttpRequest>(node);
}

ErrorOr<sdk::http::HttpProbeRequest> Decoder<sdk::http::HttpProbeRequest>::decode(const Node& node) {
    return decode_request<sdk::http::HttpProbeRequest>(node);
}

}  // namespace vantrel::json
