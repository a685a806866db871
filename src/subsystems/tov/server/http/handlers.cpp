#include "subsystems/tov/server/http/handlers.h"

#include <unistd.h>

#include <fmt/format.h>

#include "subsystems/tov/server/http/query_string.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/ws/ready_socket.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

namespace {

// Reads the query as the record of "cmd", "ready" and "/api/pco": cookie, cmd, wait.
ErrorOr<void> check_info_query(std::string_view query) {
    auto fields = TRY(read_query_fields(query, {"cookie", "cmd", "wait"}));
    if (auto wait = fields.find("wait"); wait != fields.end() && wait->second != "true" && wait->second != "false")
        return make_error("provided string was not `true` or `false`");
    return {};
}

}  // namespace

HttpResponse http_debug_ping() {
    auto pid = ::getpid();
    log::info(kHttpLog, fmt::format("HTTP_DEBUG: /debug/ping pid={}", pid));
    return json_response(fmt::format("{{\"ok\":true,\"pid\":{}}}", pid));
}

HttpResponse http_ready(std::string_view query) {
    if (auto ok = check_info_query(query); !ok)
        return text_response(http::status::bad_request, "Failed to deserialize query string: " + ok.error().message);
    auto notified = notify_ready_waiters();
    return callback_response(notified > 0, fmt::format("Notified {} ready waiter(s)", notified));
}

boost::asio::awaitable<HttpResponse> handle_http_route(const RouteMatch& route, const HttpRequest& request,
                                                       const AgentAppState&) {
    std::string_view target = request.target();
    auto q = target.find('?');
    std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
    switch (route.id) {
        case RouteId::debug_ping: co_return http_debug_ping();
        case RouteId::api_ready: co_return http_ready(query);
        default: break;
    }
    // File, command and artifact routes are served by the HTTP API module once it is wired in.
    co_return text_response(http::status::not_implemented, "not implemented");
}

}  // namespace vantrel::tov
