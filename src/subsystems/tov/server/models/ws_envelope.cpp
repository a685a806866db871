#include "subsystems/tov/server/models/ws_envelope.h"

#include <optional>

#include <fmt/format.h>

#include "base/json/node.h"

namespace vantrel::tov {

namespace {

std::string unknown_kind_message(std::string_view got) {
    std::string expected;
    for (std::size_t i = 0; i < kWsRequestKindNames.size(); ++i) {
        if (i) expected += ", ";
        expected += fmt::format("`{}`", kWsRequestKindNames[i]);
    }
    return fmt::format("unknown variant `{}`, expected one of {}", got, expected);
}

ErrorOr<WsRequestKind> kind_from_name(const json::Node& at, std::string_view name) {
    for (std::size_t i = 0; i < kWsRequestKindNames.size(); ++i)
        if (kWsRequestKindNames[i] == name) return static_cast<WsRequestKind>(i);
    return make_error(json::error_at(at, unknown_kind_message(name)));
}

// A kind is a name, or an object with a single member named after the kind whose value
// is null or an empty object.
ErrorOr<WsRequestKind> read_kind(const json::Node& node) {
    using K = json::Node::Kind;
    if (node.kind() == K::string) return kind_from_name(node, node.as_string());
    if (node.kind() == K::object) {
        const auto& members = node.members();
        if (members.size() != 1)
            return make_error(json::error_at(node, "invalid value: map, expected map with a single key"));
        const auto& [name, value] = members.front();
        auto kind = TRY(kind_from_name(node, name));
        bool unit = value.kind() == K::null || (value.kind() == K::object && value.members().empty());
        if (!unit)
            return make_error(json::error_at(
                value, fmt::format("invalid type: {}, expected unit", value.describe())));
        return kind;
    }
    return make_error(json::error_at(node, fmt::format("invalid type: {}, expected string or map", node.describe())));
}

template <class T>
ErrorOr<WsRequest> payload_as(WsRequestKind kind, const json::Node& payload) {
    auto record = TRY(json::decode<T>(payload));
    return WsRequest{kind, std::move(record)};
}

ErrorOr<WsRequest> read_payload(WsRequestKind kind, const json::Node* payload, const json::Node& envelope) {
    if (kind == WsRequestKind::ping) {
        if (payload == nullptr || payload->kind() == json::Node::Kind::null) return WsRequest{kind, {}};
        return make_error(json::error_at(
            *payload, fmt::format("invalid type: {}, expected unit variant WsRequest::Ping", payload->describe())));
    }
    if (payload == nullptr) return make_error(json::error_at(envelope, "missing field `payload`"));
    switch (kind) {
        case WsRequestKind::cmd:
        case WsRequestKind::ready: return payload_as<Info>(kind, *payload);
        case WsRequestKind::file: return payload_as<FileQuery>(kind, *payload);
        case WsRequestKind::ifs:
        case WsRequestKind::ifsload:
        case WsRequestKind::ifsbin:
        case WsRequestKind::ifsopen: return payload_as<IfsPost>(kind, *payload);
        case WsRequestKind::ifsdownload: return payload_as<IfsDownload>(kind, *payload);
        case WsRequestKind::ifssave: return payload_as<IfsSave>(kind, *payload);
        case WsRequestKind::ifsrawsave: return payload_as<IfsSaveRaw>(kind, *payload);
        case WsRequestKind::ifsremove: return payload_as<IfsRemove>(kind, *payload);
        case WsRequestKind::server: return payload_as<ServerPost>(kind, *payload);
        case WsRequestKind::ping: break;
    }
    return WsRequest{kind, {}};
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
            if (id) return make_error(json::error_at(value, "duplicate field `id`"));
            if (value.kind() != json::Node::Kind::string)
                return make_error(
                    json::error_at(value, fmt::format("invalid type: {}, expected a string", value.describe())));
            id = value.as_string();
        } else if (key == "type" || key == "payload") {
            tagged.emplace_back(key == "type", &value);
        }
    }
    if (!id) return make_error(json::error_at(root, "missing field `id`"));
    if (tagged.empty()) return make_error(json::error_at(root, "missing field `type`"));

    const json::Node* type = nullptr;
    const json::Node* payload = nullptr;
    std::optional<WsRequest> request;
    for (const auto& [is_type, node] : tagged) {
        if (request) return make_error(json::error_at(*node, is_type ? "duplicate field `type`" : "duplicate field `payload`"));
        if (is_type) {
            if (type) return make_error(json::error_at(*node, "duplicate field `type`"));
            type = node;
        } else {
            if (payload) return make_error(json::error_at(*node, "duplicate field `payload`"));
            payload = node;
        }
        if (type && payload) {
            auto kind = TRY(read_kind(*type));
            request = TRY(read_payload(kind, payload, root));
        } else if (type && !payload) {
            // The kind is read as soon as it arrives, so an unknown kind fails first.
            TRY(read_kind(*type));
        }
    }
    if (!type) return make_error(json::error_at(root, "missing field `type`"));
    if (!request) {
        auto kind = TRY(read_kind(*type));
        request = TRY(read_payload(kind, nullptr, root));
    }
    return WsEnvelope{std::move(*id), std::move(*request)};
}

}  // namespace vantrel::tov
