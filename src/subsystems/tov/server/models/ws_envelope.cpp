/*
 * Reads a WebSocket message into an id and a typed request. One pass over the members checks the
 * id and collects the type and payload members in arrival order; a second pass resolves the kind
 * through the operation table and lets that operation's reader decode the payload. Errors are
 * reported in the order this sequence meets them, so moving a check changes which message a client
 * sees for input with several faults. The collected pointers refer to nodes of the parsed root,
 * which must outlive both passes.
 */
#include "subsystems/tov/server/models/ws_envelope.h"

#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "base/json/node.h"
#include "subsystems/tov/server/operations.h"

namespace vantrel::tov {

namespace {

// Operations without a kind are left out of the list, as they are not offered as message types.
std::string unknown_kind_message(std::string_view got) {
    std::string expected;
    for (const auto& operation : operations()) {
        if (!operation.kind) continue;
        if (!expected.empty()) expected += ", ";
        expected += fmt::format("`{}`", operation.name);
    }
    return fmt::format("unknown variant `{}`, expected one of {}", got, expected);
}

ErrorOr<const Operation*> kind_from_name(const json::Node& at, std::string_view name) {
    if (const auto* operation = operation_named(name)) return operation;
    return make_error(json::error_at(at, unknown_kind_message(name)));
}

// A kind is a name, or an object with a single member named after the kind whose value
// is null or an empty object.
ErrorOr<const Operation*> read_kind(const json::Node& node) {
    using K = json::Node::Kind;
    if (node.kind() == K::string) return kind_from_name(node, node.as_string());
    if (node.kind() == K::object) {
        const auto& members = node.members();
        // Both {} and an object with two members fail here, so front() below always has an
        // element.
        if (members.size() != 1)
            return make_error(json::error_at(node, "invalid value: map, expected map with a single key"));
        const auto& [name, value] = members.front();
        // The name is resolved before the value is looked at, so an unknown name is reported even
        // when its value is wrong too.
        auto kind = TRY(kind_from_name(node, name));
        bool unit = value.kind() == K::null || (value.kind() == K::object && value.members().empty());
        if (!unit)
            return make_error(json::error_at(
                value, fmt::format("invalid type: {}, expected unit", value.describe())));
        return kind;
    }
    return make_error(json::error_at(node, fmt::format("invalid type: {}, expected string or map", node.describe())));
}

// A kind without a payload reader is a unit variant: its payload is absent or null.
ErrorOr<WsRequest> read_payload(const Operation& operation, const json::Node* payload, const json::Node& envelope) {
    // The kind is dereferenced unchecked, so the operation passed in must have one.
    const WsRequestKind kind = *operation.kind;
    if (operation.read == nullptr) {
        if (payload == nullptr || payload->kind() == json::Node::Kind::null) return WsRequest{kind, {}};
        std::string variant(operation.name);
        // The message shows the name with a capital first letter, so "abc" becomes "Abc". The cast
        // to unsigned char is needed because toupper is undefined for negative values.
        variant.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(variant.front())));
        return make_error(json::error_at(*payload, fmt::format("invalid type: {}, expected unit variant WsRequest::{}",
                                                               payload->describe(), variant)));
    }
    // There is no payload node to point at, so the error is placed at the envelope.
    if (payload == nullptr) return make_error(json::error_at(envelope, "missing field `payload`"));
    return WsRequest{kind, TRY(operation.read(*payload))};
}

}  // namespace

ErrorOr<WsEnvelope> deserialize_ws_envelope(std::string_view text) {
    auto root = TRY(json::parse(text));
    if (root.kind() != json::Node::Kind::object)
        return make_error(
            json::error_at(root, fmt::format("invalid type: {}, expected struct WsEnvelope", root.describe())));

    std::optional<std::string> id;
    // "type" and "payload" members in arrival order.
    std::vector<std::pair<bool /*is_type*/, const json::Node*>> tagged;
    for (const auto& [key, value] : root.members()) {
        if (key == "id") {
            // Faults of the id are raised in the first pass, hence before an unknown kind, even if
            // the id comes last in the message.
            if (id) return make_error(json::error_at(value, "duplicate field `id`"));
            if (value.kind() != json::Node::Kind::string)
                return make_error(
                    json::error_at(value, fmt::format("invalid type: {}, expected a string", value.describe())));
            id = value.as_string();
        } else if (key == "type" || key == "payload") {
            // Members with other keys match no branch and are ignored.
            tagged.emplace_back(key == "type", &value);
        }
    }
    if (!id) return make_error(json::error_at(root, "missing field `id`"));
    if (tagged.empty()) return make_error(json::error_at(root, "missing field `type`"));

    const json::Node* type = nullptr;
    const json::Node* payload = nullptr;
    std::optional<WsRequest> request;
    for (const auto& [is_type, node] : tagged) {
        // Once both members were seen the request is complete, so any third one is a duplicate. In
        // type, payload, type, a faulty payload is reported before the second type, because it was
        // decoded first.
        if (request) return make_error(json::error_at(*node, is_type ? "duplicate field `type`" : "duplicate field `payload`"));
        if (is_type) {
            // Catches a repeat that comes before the other member, as in type, type, payload.
            if (type) return make_error(json::error_at(*node, "duplicate field `type`"));
            type = node;
        } else {
            if (payload) return make_error(json::error_at(*node, "duplicate field `payload`"));
            payload = node;
        }
        // Whichever member comes second triggers the decoding. With the payload first, nothing is
        // checked until the type arrives; with the type first, its kind is read early and then
        // again here.
        if (type && payload) {
            const auto* operation = TRY(read_kind(*type));
            request = TRY(read_payload(*operation, payload, root));
        } else if (type && !payload) {
            // The kind is read as soon as it arrives, so an unknown kind fails first.
            TRY(read_kind(*type));
        }
    }
    // Reached without a type when the message had only a payload.
    if (!type) return make_error(json::error_at(root, "missing field `type`"));
    // Only a type arrived. A kind without a payload reader accepts that; any other fails with the
    // missing payload error.
    if (!request) {
        const auto* operation = TRY(read_kind(*type));
        request = TRY(read_payload(*operation, nullptr, root));
    }
    return WsEnvelope{std::move(*id), std::move(*request)};
}

}  // namespace vantrel::tov
