/*
 * Answers the HTTP routes that are not upgraded to sockets. handle_http_route looks up the
 * operation of the matched route and awaits its handler with the server, the route and the
 * request. A handler that takes a query or a JSON body parses it first; the parser yields either
 * the record or a finished refusal, which is returned as it stands. The work is then awaited, with
 * the local file operations going through rt::run_blocking, and each handler maps the outcome to
 * its own status and body.
 */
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
#include "subsystems/tov/server/tov_server.h"
#include "subsystems/tov/server/ws/ready_socket.h"

namespace vantrel::tov {

namespace http = boost::beast::http;

boost::asio::awaitable<HttpResponse> http_debug_ping(HttpCall) {
    const pid_t pid = ::getpid();
    log::info(kHttpLog, fmt::format("HTTP_DEBUG: /debug/ping pid={}", pid));
    // Doubled braces are fmt's escape for literal ones: pid 42 gives {"ok":true,"pid":42}.
    co_return json_response(fmt::format("{{\"ok\":true,\"pid\":{}}}", pid));
}

boost::asio::awaitable<HttpResponse> http_ready(HttpCall call) {
    // The query must read as an Info; its fields are not used.
    auto info = query_info(query_of(call.request.target()));
    if (auto* refusal = std::get_if<HttpResponse>(&info)) co_return std::move(*refusal);
    auto notified = notify_ready_waiters(call.server.ready_waiters);
    // With no waiter to wake, the flag is false and the text still reports the count, "Notified 0
    // ready waiter(s)".
    co_return callback_response(notified > 0, fmt::format("Notified {} ready waiter(s)", notified));
}

boost::asio::awaitable<HttpResponse> http_pco(HttpCall call) {
    const auto& request = call.request;
    auto info = query_info(query_of(request.target()));
    if (auto* refusal = std::get_if<HttpResponse>(&info)) co_return std::move(*refusal);
    // The query's own cookie never reaches the command: the Cookie header's whole text does.
    auto& record = std::get<Info>(info);
    record.cookie = printable_header(request, "cookie");
    auto response = co_await run_shell_command(call.server.commands, std::move(record), std::nullopt);
    // The reply is a script that calls `callback` with the written response. Its status is ok
    // whatever the response holds.
    co_return text_response(http::status::ok, "callback(" + write_server_response(response) + ")");
}

boost::asio::awaitable<HttpResponse> http_call(HttpCall call) {
    auto body = json_body<CallRequest>(call.request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto& message = std::get<CallRequest>(body);
    auto text = json::write(json::Value{{"id", nullptr}, {"value", std::move(message.message)}});
    // Has three outcomes: empty when the connection has no sender and the callback did not run,
    // false when the send failed, true when it succeeded. They become 404, 500 and an empty 200
    // below.
    std::optional<bool> sent;
    call.server.clients.senders.with(message.conn_id, [&](const OutgoingSender& sender) {
        auto copy = sender;
        sent = copy.send(WsMessage::text(std::move(text)));
    });
    if (!sent)
        co_return text_response(http::status::not_found,
                                fmt::format("Connection {} not found", message.conn_id.to_string()));
    if (!*sent) co_return text_response(http::status::internal_server_error, "Failed to send message");
    co_return empty_response(http::status::ok);
}

boost::asio::awaitable<HttpResponse> http_artifact_file(HttpCall call) {
    // The checks on the name and the headers of the reply both belong to http_artifact.
    co_return co_await http_artifact(call.route.param);
}

namespace {

// The failure reply of the routes built on empty_or_error_object: status 400 with the error's text
// as JSON, so an error "no such file" gives {"message":"no such file"}.
HttpResponse error_object(const Error& error) {
    return make_response(http::status::bad_request, kApplicationJson,
                         json::write(json::Value{{"message", error.message}}));
}

// The routes over the local file operations; each runs on the blocking pool.
template <class Body, ErrorOr<void> (*operation)(const Body&)>
boost::asio::awaitable<HttpResponse> empty_or_error_object(HttpCall call) {
    auto body = json_body<Body>(call.request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    // The record moves into the job, so the operation reads the job's own data and not this
    // frame's variant. The operation itself is a template argument and needs no capture.
    auto job = [record = std::get<Body>(std::move(body))] { return operation(record); };
    auto outcome = co_await rt::run_blocking(std::move(job));
    co_return outcome ? empty_response(http::status::ok) : error_object(outcome.error());
}

// The shared body of the text and bytes routes, which differ in the read function and the content
// type. The coroutine starts only when awaited, so `request` must still be valid then; both
// callers await it directly, which keeps their `call` alive.
boost::asio::awaitable<HttpResponse> ifs_read(const HttpRequest& request, bool as_text) {
    auto body = json_body<IfsPost>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto job = [post = std::get<IfsPost>(std::move(body)), as_text] {
        return as_text ? read_file_text(post) : read_file_bytes(post);
    };
    // A failed read gives an empty body with status ok, the same reply as for an empty file.
    auto bytes = (co_await rt::run_blocking(std::move(job))).value_or(std::string{});
    co_return as_text ? text_response(http::status::ok, std::move(bytes))
                      : make_response(http::status::ok, "application/octet-stream", std::move(bytes));
}

}  // namespace

boost::asio::awaitable<HttpResponse> http_ifs(HttpCall call) {
    auto body = json_body<IfsPost>(call.request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto job = [post = std::get<IfsPost>(std::move(body))] { return list_tree_nodes(post); };
    // A failed listing becomes an empty list, so the client gets status ok and no nodes.
    auto nodes = (co_await rt::run_blocking(std::move(job))).value_or(std::vector<FileNode>{});
    co_return json_response(serialize_file_node(nodes));
}

boost::asio::awaitable<HttpResponse> http_ifs_text(HttpCall call) { co_return co_await ifs_read(call.request, true); }
boost::asio::awaitable<HttpResponse> http_ifs_bytes(HttpCall call) { co_return co_await ifs_read(call.request, false); }

boost::asio::awaitable<HttpResponse> http_file(HttpCall call) {
    const auto& request = call.request;
    auto query = query_file(query_of(request.target()));
    if (auto* refusal = std::get_if<HttpResponse>(&query)) co_return std::move(*refusal);
    // The Host, Referer and Cookie headers go along with the query, taken from the request before
    // the remote open is awaited.
    RemoteFileHeaders headers{printable_header(request, "host"), printable_header(request, "referer"),
                              printable_header(request, "cookie")};
    auto file_query = std::get<FileQuery>(std::move(query));
    auto response = co_await open_remote_file(std::move(file_query), std::move(headers));
    // Only a failed open changes the status, to 500 with the error's text. Otherwise the response
    // is wrapped in a script call, as in http_pco.
    if (!response) co_return text_response(http::status::internal_server_error, response.error().message);
    co_return text_response(http::status::ok, "callback(" + write_server_response(*response) + ")");
}

boost::asio::awaitable<HttpResponse> http_ifs_download(HttpCall call) {
    auto body = json_body<IfsDownload>(call.request);
    if (auto* refusal = std::get_if<HttpResponse>(&body)) co_return std::move(*refusal);
    auto download = std::get<IfsDownload>(std::move(body));
    auto outcome = co_await download_stream_file(std::move(download));
    // A failed download is answered with 406 and the plain error text, unlike the 400 with a JSON
    // object from empty_or_error_object.
    if (!outcome) co_return text_response(http::status::not_acceptable, outcome.error().message);
    co_return empty_response(http::status::ok);
}

boost::asio::awaitable<HttpResponse> http_ifs_open(HttpCall call) {
    // The body type and the operation are paired at compile time: an operation that takes another
    // record type does not compile here.
    co_return co_await empty_or_error_object<IfsPost, &open_path>(call);
}
boost::asio::awaitable<HttpResponse> http_ifs_save(HttpCall call) {
    co_return co_await empty_or_error_object<IfsSave, &save_json_file>(call);
}
boost::asio::awaitable<HttpResponse> http_ifs_save_raw(HttpCall call) {
    co_return co_await empty_or_error_object<IfsSaveRaw, &save_raw_file>(call);
}
boost::asio::awaitable<HttpResponse> http_ifs_remove(HttpCall call) {
    co_return co_await empty_or_error_object<IfsRemove, &remove_path>(call);
}

boost::asio::awaitable<HttpResponse> handle_http_route(TovServer& server, RouteMatch route, HttpRequest request,
                                                       AgentAppState) {
    // The socket routes never reach here: the session upgrades them.
    const auto* operation = operation_of_route(route.id);
    // An id without an operation and an operation without an HTTP handler get the same empty 404,
    // so the handler called below is not null.
    if (operation == nullptr || operation->http == nullptr) co_return empty_response(http::status::not_found);
    // Awaiting the handler here keeps `route` and `request`, which live in this coroutine's frame,
    // alive until the handler has finished.
    co_return co_await operation->http(HttpCall{server, route, request});
}

}  // namespace vantrel::tov
