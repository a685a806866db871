// What each "/ws" request kind does, as a reply value or an error text.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "base/text/uuid.h"
#include "subsystems/tov/server/models/ws_envelope.h"

namespace vantrel::tov {

boost::asio::awaitable<ErrorOr<json::Value>> run_ws_operation(WsRequest request, Uuid conn_id);

}  // namespace vantrel::tov
