// The handlers of the HTTP commands, and their arguments. The row has checked "http:request"
// before a handler runs; the exchanges run on the blocking pool through the clients of
// ApplicationHttpService.
#pragma once

#include <string>
#include <tuple>

#include <boost/asio/awaitable.hpp>

#include "base/json/call_arguments.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"
#include "sdk/http/request_records.h"

namespace vantrel::sdk::http::handlers {

using RequestCommand = ApplicationRequest<HttpRequest>;

using ProbeCommand = ApplicationRequest<HttpProbeRequest>;

// Sends one request and replies with the whole response: {"url", "status", "statusText",
// "headers", "bodyBase64"}; a failure is the call's error text.
boost::asio::awaitable<dispatch::Reply> request(dispatch::CommandCall call, RequestCommand args);
// Sends a HEAD request and replies {"reachable", "url", "status", "elapsedMs", "error"}; once its
// URL and time limit pass, a failed exchange is told in the reply, not as an error.
boost::asio::awaitable<dispatch::Reply> probe(dispatch::CommandCall call, ProbeCommand args);

}  // namespace vantrel::sdk::http::handlers
