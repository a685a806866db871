#include "subsystems/tov/server/http/handlers.h"

#include <unistd.h>

#include <fmt/format.h>

#include "subsystems/tov/server/http/artifacts.h"
#include "subsystems/tov/server/http/request_input.h"
#include "runtime/blocking.h"
#include "subsystems/tov/server/logic/commands.h"
#include "subsystems/tov/server/logic/local_files.h"
#include "subsystems/tov/server/logic/stream_files.h"
#include "subsystems/tov/server/models/file_node.h"
#include "subsystems/tov/server/models/call_request.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/ws/client_socket.h"
#include "subsystems/tov/server/ws/ready_socket.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

HttpResponse http_debug_ping() {
    // The server never runs in a forked copy of itself: its id is asked for once.
    static const pid_t pid = ::getpid();
    log::info(kHttpLog, fmt::format("HTTP_DEBUG: /debug/ping pid={}", pid));
    return json_response(fmt::format("{{\"ok\":true,\"pid\":{}}}", pid));
}

HttpResponse http_ready(std::string_view query) {
    // The query must read as an Info; its fields are not used.
    auto info = query_info(query);
    if (auto* refusal = std::get_if<HttpResponse>(&info)) return std::move(*refusal);
    auto notified = notify_ready_waiters();
    return callback_response(notified > 0, fmt::format("Notified {} ready waiter(s)", notified));
}

boost::asio::awaitable<HttpResponse> http_pco(const HttpRequest& request) {
    auto info = query_info(query_of(request.target()));
    if (auto* refusal = std::get_if<HttpResponse>(&info)) co_return std::move(*refusal);
    // The query's own cookie never reaches the command: the Cookie header's whole text does.
    auto& record = std::get<Info>(info);
    record.cookie = printable_header(request, "cookie");
    auto response = co_await run_shell_command(std::move(record), std::nullopt);
    co_return text_response(http::status::ok, "callback(" + write_server_response(response) + ")");
}

HttpResponse http_call(const HttpRequest& request) {
    auto body = json_body<CallRequest>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) return std::move(*refusal);
    auto& call = std::get<CallRequest>(body);
    auto text = json::write(json::Value{{"id", nullptr}, {"value", std::move(call.message)}});
    std::optional<bool> sent;
    client_connections().senders.with(call.conn_id, [&](const OutgoingSender& sender) {
        auto copy = sender;
        sent = copy.send(WsMessage::text(std::move(text)));
    });
    if (!sent) return text_response(http::status::not_found, fmt::format("Connection {} not found", call.conn_id.to_string()));
    if (!*sent) return text_response(http::status::internal_server_error, "Failed to send message");
    return empty_response(http::status::ok);
}

HttpResponse error_object(const Error& error) {
    return make_response(http::status::bad_request, kApplicationJson,
                         json::write(json::Value{{"message", error.message}}));
}

// The routes over the local file operations; each runs on the blocking pool.
template <class Body, class Job>
boost::asio::awaitable<HttpResponse> empty_or_error_object(const HttpRequest& request, Job operation) {
    auto body = json_body<Body>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto job = [record = std::get<Body>(std::move(body)), operation] { return operation(record); };
    auto outcome = co_await rt::run_blocking(std::move(job));
    co_return outcome ? empty_response(http::status::ok) : error_object(outcome.error());
}

boost::asio::awaitable<HttpResponse> http_ifs(const HttpRequest& request) {
    auto body = json_body<IfsPost>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto job = [post = std::get<IfsPost>(std::move(body))] { return list_tree_nodes(post); };
    auto nodes = (co_await rt::run_blocking(std::move(job))).value_or(std::vector<FileNode>{});
    co_return json_response(serialize_file_node(nodes));
}

boost::asio::awaitable<HttpResponse> http_ifs_read(const HttpRequest& request, bool as_text) {
    auto body = json_body<IfsPost>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto job = [post = std::get<IfsPost>(std::move(body)), as_text] {
        return as_text ? read_file_text(post) : read_file_bytes(post);
    };
    auto bytes = (co_await rt::run_blocking(std::move(job))).value_or(std::string{});
    co_return as_text ? text_response(http::status::ok, std::move(bytes))
                      : make_response(http::status::ok, "application/octet-stream", std::move(bytes));
}

boost::asio::awaitable<HttpResponse> http_file(const HttpRequest& request) {
    auto query = query_file(query_of(request.target()));
    if (auto* refusal = std::get_if<HttpResponse>(&query)) co_return std::move(*refusal);
    RemoteFileHeaders headers{printable_header(request, "host"), printable_header(request, "referer"),
                              printable_header(request, "cookie")};
    auto file_query = std::get<FileQuery>(std::move(query));
    auto response = co_await open_remote_file(std::move(file_query), std::move(headers));
    if (!response) co_return text_response(http::status::internal_server_error, response.error().message);
    co_return text_response(http::status::ok, "callback(" + write_server_response(*response) + ")");
}

boost::asio::awaitable<HttpResponse> http_ifs_download(const HttpRequest& request) {
    auto body = json_body<IfsDownload>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto download = std::get<IfsDownload>(std::move(body));
    auto outcome = co_await download_stream_file(std::move(download));
    if (!outcome) co_return text_response(http::status::not_acceptable, outcome.error().message);
    co_return empty_response(http::status::ok);
}

boost::asio::awaitable<HttpResponse> handle_http_route(RouteMatch route, HttpRequest request, AgentAppState) {
    switch (route.id) {
        case RouteId::debug_ping: co_return http_debug_ping();
        case RouteId::api_ready: co_return http_ready(query_of(request.target()));
        case RouteId::api_pco: co_return co_await http_pco(request);
        case RouteId::api_call: co_return http_call(request);
        case RouteId::api_artifact: co_return co_await http_artifact(route.param);
        case RouteId::api_file: co_return co_await http_file(request);
        case RouteId::api_ifs_download: co_return co_await http_ifs_download(request);
        case RouteId::api_ifs: co_return co_await http_ifs(request);
        case RouteId::api_ifs_file: co_return co_await http_ifs_read(request, true);
        case RouteId::api_ifs_bin: co_return co_await http_ifs_read(request, false);
        case RouteId::api_ifs_open: co_return co_await empty_or_error_object<IfsPost>(request, &open_path);
        case RouteId::api_ifs_save: co_return co_await empty_or_error_object<IfsSave>(request, &save_json_file);
        case RouteId::api_ifs_save_raw: co_return co_await empty_or_error_object<IfsSaveRaw>(request, &save_raw_file);
        case RouteId::api_ifs_remove: co_return co_await empty_or_error_object<IfsRemove>(request, &remove_path);
        default: break;
    }
    // The socket routes never reach here: the session upgrades them.
    co_return empty_response(http::status::not_found);
}

}  // namespace vantrel::tov
