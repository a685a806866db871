// What each "/ws" request kind does, as a reply value or an error text.
#pragma once

#include <optional>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "base/text/uuid.h"
#include "subsystems/tov/server/models/ws_envelope.h"

namespace vantrel::tov {

boost::asio::awaitable<ErrorOr<json::Value>> run_ws_operation(WsRequest request, Uuid conn_id);

// The outcome of a request kind that needs no waiting (ping, ready, server); nullopt for the
// others, which run_ws_operation runs.
std::optional<ErrorOr<json::Value>> ws_operation_at_once(const WsRequest& request, const Uuid& conn_id);

}  // namespace vantrel::tov
