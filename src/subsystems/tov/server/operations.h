// The operations of the local server, in one table. Each row is one operation: the HTTP route
// that reaches it, the "/ws" request kind that reaches it with that kind's payload reader, and
// its handlers. An operation may have a route, a kind, or both.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/node.h"
#include "base/json/value.h"
#include "base/text/uuid.h"
#include "subsystems/tov/server/http/responses.h"
#include "subsystems/tov/server/http/router.h"
#include "subsystems/tov/server/models/ws_envelope.h"

namespace vantrel::tov {

class TovServer;

// What an HTTP handler gets: the server, the matched route and the request.
struct HttpCall {
    TovServer& server;
    const RouteMatch& route;
    const HttpRequest& request;
};
using HttpHandler = boost::asio::awaitable<HttpResponse> (*)(HttpCall call);

using WsPayloadReader = ErrorOr<WsPayload> (*)(const json::Node& payload);
// A request that needs no waiting: answered in frame order, without a task of its own.
using WsAnswer = ErrorOr<json::Value> (*)(TovServer& server, const Uuid& conn_id);
using WsHandler = boost::asio::awaitable<ErrorOr<json::Value>> (*)(TovServer& server, WsPayload payload, Uuid conn_id);

struct Operation {
    // The "/ws" kind's name, or the operation's name when it has no kind.
    std::string_view name;
    std::optional<RouteId> route;
    HttpHandler http = nullptr;
    std::optional<WsRequestKind> kind;
    // Null for a kind that takes no payload (a unit variant).
    WsPayloadReader read = nullptr;
    // One of the two for a kind.
    WsAnswer at_once = nullptr;
    WsHandler run = nullptr;
};

// In the order of the "/ws" kinds as a refusal lists them.
std::span<const Operation> operations();

const Operation* operation_of_route(RouteId route);
const Operation* operation_of_kind(WsRequestKind kind);
// The operation of a "/ws" kind's name.
const Operation* operation_named(std::string_view kind_name);

}  // namespace vantrel::tov
