// What each "/ws" request kind does, as a reply value or an error text; the operation table
// (operations.h) names which kind each one serves.
#pragma once

#include <optional>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "base/text/uuid.h"
#include "subsystems/tov/server/models/ws_envelope.h"

namespace vantrel::tov {

class TovServer;

boost::asio::awaitable<ErrorOr<json::Value>> run_ws_operation(TovServer& server, WsRequest request, Uuid conn_id);

// The outcome of a request kind that needs no waiting (ping, ready, server); nullopt for the
// others, which run_ws_operation runs.
std::optional<ErrorOr<json::Value>> ws_operation_at_once(TovServer& server, const WsRequest& request,
                                                        const Uuid& conn_id);

ErrorOr<json::Value> ws_ping(TovServer& server, const Uuid& conn_id);
ErrorOr<json::Value> ws_ready(TovServer& server, const Uuid& conn_id);
ErrorOr<json::Value> ws_server(TovServer& server, const Uuid& conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_cmd(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_file(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifs(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifsload(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifsbin(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifsdownload(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifssave(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifsrawsave(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifsremove(TovServer& server, WsPayload payload, Uuid conn_id);
boost::asio::awaitable<ErrorOr<json::Value>> ws_ifsopen(TovServer& server, WsPayload payload, Uuid conn_id);

}  // namespace vantrel::tov
