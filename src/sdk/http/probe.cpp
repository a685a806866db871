/*
 * Sends a HEAD request and turns its outcome into a reply of five fields. The arguments are
 * checked before anything is sent. A transfer that fails still makes a successful reply, with
 * reachable false; bad arguments, an unavailable service or an exchange without an outcome fail
 * the command itself.
 */
#include <chrono>
#include <string>
#include <utility>

#include "sdk/http/application_http_service.h"
#include "sdk/http/exchange_reply.h"
#include "sdk/http/handlers.h"
#include "sdk/http/http_texts.h"
#include "sdk/http/http_url.h"
#include "sdk/http/time_limit.h"

namespace vantrel::sdk::http::handlers {

boost::asio::awaitable<dispatch::Reply> probe(dispatch::CommandCall call, ProbeCommand args) {
    using Clock = std::chrono::steady_clock;
    const auto service = CO_TRY(call.service<ApplicationHttpService>("ApplicationHttpService"));
    net::Request request;
    request.method = "HEAD";
    request.url = CO_TRY(validate_http_url(args.request.url));
    request.timeout = CO_TRY(checked_time_limit(args.request.timeout_ms));
    const auto started = Clock::now();

    // Copied before the request is moved away: a failed transfer has no response to take the URL
    // from.
    const std::string url = request.url;
    auto response = co_await service->probe_client().exchange(std::move(request));
    // Two layers: the outer one says whether the exchange gave an outcome, the inner one holds the
    // response or the transfer error.
    if (!response) co_return make_error(not_completed());
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    json::OrderedValue reply = json::OrderedValue::object();
    reply["reachable"] = response->has_value();
    reply["url"] = *response ? (*response)->url : url;
    // The status is not judged: a 404 gives reachable true, status 404 and a null error.
    reply["status"] = *response ? json::OrderedValue((*response)->status) : json::OrderedValue(nullptr);
    reply["elapsedMs"] = static_cast<std::uint64_t>(elapsed.count());
    reply["error"] = *response ? json::OrderedValue(nullptr) : json::OrderedValue(describe_failure(response->error(), url));
    co_return reply;
}

}  // namespace vantrel::sdk::http::handlers
