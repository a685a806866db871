// The bridge messages that carry an MCP program's tool request to a client page and the
// page's answer back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/reader.h"
#include "base/json/value.h"

namespace vantrel::tov {

struct ClientBridgeRequestPayload {
    std::string action;
    std::optional<json::Value> tab;  // a JSON null reads as absent
};

// What an MCP server program sends on "/mcp".
struct ClientBridgeRequestText {
    std::string type;
    ClientBridgeRequestPayload payload;
    std::string client_uuid;
};

// A client page's answer on "/ws".
struct ClientBridgeResponse {
    std::string type;
    std::string request_id;
    json::Value payload;
};

ErrorOr<ClientBridgeRequestText> deserialize_client_bridge_request_text(std::string_view text);
ErrorOr<ClientBridgeResponse> deserialize_client_bridge_response(std::string_view text);

// {"type":..,"request_id":..,"payload":{"action":..[,"tab":..]}}; values inside re-encoded
// with sorted object keys.
std::string serialize_client_bridge_request(std::string_view request_id, const ClientBridgeRequestPayload& payload);
// {"type":..,"request_id":..,"payload":..}
std::string serialize_client_bridge_response(const ClientBridgeResponse& response);

}  // namespace vantrel::tov

namespace vantrel::json {

template <>
struct Record<tov::ClientBridgeResponse> {
    static constexpr std::string_view name = "ClientBridgeResponse";
    static constexpr bool array_form = true;
    static constexpr auto fields = std::make_tuple(required("type", &tov::ClientBridgeResponse::type),
                                                   required("request_id", &tov::ClientBridgeResponse::request_id),
                                                   required("payload", &tov::ClientBridgeResponse::payload));
};

}  // namespace vantrel::json
