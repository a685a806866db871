/*
 * Converts bridge messages between JSON text and their structs. A request is first read into
 * private wire structs, where an absent tab and a null tab look the same, and is then moved into
 * the public struct, whose optional tab is empty in both cases. Responses need no such step and
 * are read directly. The serializers build ordered objects, so the outer keys appear in the order
 * they are assigned.
 */
#include "subsystems/tov/server/models/bridge.h"

namespace vantrel::tov {

namespace {

// The wire shapes: "tab" is any JSON value whose null (or absence) means no tab.
struct PayloadWire {
    std::string action;
    json::Value tab;
};

struct RequestTextWire {
    std::string type;
    PayloadWire payload;
    std::string client_uuid;
};

}  // namespace

}  // namespace vantrel::tov

namespace vantrel::json {

// These specializations must come before the first json::read of the wire types, which is why the
// tov namespace is closed and reopened around them.
template <>
struct Record<tov::PayloadWire> {
    static constexpr std::string_view name = "ClientBridgeRequestPayload";
    static constexpr bool array_form = true;
    static constexpr auto fields = std::make_tuple(required("action", &tov::PayloadWire::action),
                                                   defaulted("tab", &tov::PayloadWire::tab, nullptr));
};

template <>
struct Record<tov::RequestTextWire> {
    static constexpr std::string_view name = "ClientBridgeRequestText";
    static constexpr bool array_form = true;
    static constexpr auto fields = std::make_tuple(required("type", &tov::RequestTextWire::type),
                                                   required("payload", &tov::RequestTextWire::payload),
                                                   required("client_uuid", &tov::RequestTextWire::client_uuid));
};

}  // namespace vantrel::json

namespace vantrel::tov {

ErrorOr<ClientBridgeRequestText> deserialize_client_bridge_request_text(std::string_view text) {
    auto wire = TRY(json::read<RequestTextWire>(text));
    ClientBridgeRequestText out;
    out.type = std::move(wire.type);
    out.client_uuid = std::move(wire.client_uuid);
    out.payload.action = std::move(wire.payload.action);
    // Only null means no tab: false, 0 or "" still fills the optional and is written out again.
    if (!wire.payload.tab.is_null()) out.payload.tab = std::move(wire.payload.tab);
    return out;
}

ErrorOr<ClientBridgeResponse> deserialize_client_bridge_response(std::string_view text) {
    return json::read<ClientBridgeResponse>(text);
}

std::string serialize_client_bridge_request(std::string_view request_id, const ClientBridgeRequestPayload& payload) {
    json::OrderedValue inner = json::OrderedValue::object();
    inner["action"] = payload.action;
    // An empty optional leaves the key out instead of writing null.
    if (payload.tab) inner["tab"] = json::to_ordered(*payload.tab);
    json::OrderedValue out = json::OrderedValue::object();
    // The type is fixed here and the id comes from the caller; neither is taken from the message
    // that was read.
    out["type"] = "client/request";
    out["request_id"] = std::string(request_id);
    out["payload"] = std::move(inner);
    return json::write(out);
}

std::string serialize_client_bridge_response(const ClientBridgeResponse& response) {
    json::OrderedValue out = json::OrderedValue::object();
    // Unlike in the request, the type is passed through as it was received.
    out["type"] = response.type;
    out["request_id"] = response.request_id;
    out["payload"] = json::to_ordered(response.payload);
    return json::write(out);
}

}  // namespace vantrel::tov
