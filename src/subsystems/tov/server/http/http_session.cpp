/*
 * Serves one socket in a loop: read a request, put it to the request guard, match its route, build
 * a response and write it. Refusals, preflights, routing errors and handler results all meet at
 * the same tail, which adds the CORS headers, version, keep-alive and length. An oversized body is
 * answered apart from that tail and ends the connection. An accepted WebSocket upgrade leaves the
 * loop for good, because the stream moves into the WebSocket.
 */
#include "subsystems/tov/server/http/http_session.h"

#include <chrono>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <fmt/format.h>

#include "subsystems/tov/server/http/handlers.h"
#include "subsystems/tov/server/http/request_guard.h"
#include "subsystems/tov/server/http/router.h"
#include "subsystems/tov/server/log_categories.h"
#include "subsystems/tov/server/tov_server.h"

namespace vantrel::tov {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

// 2 MiB, that is 2097152 bytes; the parser reports a longer body as body_limit.
constexpr std::uint64_t kBodyLimit = 2 * 1024 * 1024;

// The allowed origin is echoed to a request that named it in Origin; any other admitted
// request gets "*". A refused request gets no CORS headers at all.
void add_cors_headers(HttpResponse& res, const GuardDecision& guard, bool preflight) {
    if (!guard.allowed) return;
    res.set(http::field::access_control_allow_origin,
            guard.origin && guard.origin_header ? *guard.origin : std::string("*"));
    // The answer depends on these request headers, so a cache must not reuse one origin's answer
    // for another.
    res.set(http::field::vary, "origin, access-control-request-method, access-control-request-headers");
    if (preflight) {
        res.set(http::field::access_control_allow_methods, "*");
        res.set(http::field::access_control_allow_headers, "*");
    } else {
        res.set(http::field::access_control_expose_headers, "*");
    }
}

// Why a request for a WebSocket route is not a valid upgrade, or empty.
std::string upgrade_problem(const HttpRequest& req) {
    auto connection = req[http::field::connection];
    // The header is a list compared without regard to case, so "keep-alive, Upgrade" passes.
    if (!beast::http::token_list(connection).exists("upgrade")) return "Connection header did not include 'upgrade'";
    if (!beast::iequals(req[http::field::upgrade], "websocket")) return "`Upgrade` header did not include 'websocket'";
    if (req[http::field::sec_websocket_version] != "13") return "`Sec-WebSocket-Version` header did not include '13'";
    if (req[http::field::sec_websocket_key].empty()) return "`Sec-WebSocket-Key` header missing";
    return {};
}

// "/file?x=1" gives "/file"; without a "?" find returns npos and the whole target is kept. The
// result is a view into the target.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

void log_failed_response(const HttpResponse& res, std::chrono::steady_clock::time_point started) {
    // Only server errors are logged; a 403 or 404 passes silently.
    if (res.result_int() < 500) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    log::error(kRequestLog, "response failed",
               {{"classification", fmt::format("Status code: {} {}", res.result_int(), res.reason())},
                {"latency", fmt::format("{} ms", ms)}});
}

asio::awaitable<void> accept_and_run(beast::tcp_stream stream, HttpRequest req, SocketRun run) {
    auto ws = std::make_shared<WsStream>(std::move(stream));
    auto [ec] = co_await ws->async_accept(req, asio::as_tuple(asio::use_awaitable));
    // After a failed handshake the run is never started, and the socket closes with the last
    // reference to ws.
    if (ec) co_return;
    co_await run(std::move(ws));
}

}  // namespace

asio::awaitable<void> run_http_session(asio::ip::tcp::socket socket, std::shared_ptr<ServerContext> ctx) {
    beast::tcp_stream stream(std::move(socket));
    auto control = std::make_shared<HttpConnectionControl>(stream.get_executor());
    control->stream = &stream;
    std::uint64_t id = 0;
    if (!ctx->connections.add(control, id)) co_return;
    struct Deregister {
        HttpConnections& set;
        std::shared_ptr<HttpConnectionControl> control;
        std::uint64_t id;
        ~Deregister() {
            control->stream = nullptr;
            set.remove(id);
        }
    };
    std::optional<Deregister> registration{Deregister{ctx->connections, control, id}};

    // Lives outside the loop because a read may take in bytes of the next request, which the next
    // round must find here.
    beast::flat_buffer buffer;
    for (;;) {
        control->idle = true;
        if (control->stopping) break;
        // A parser holds a single message, so each round needs a new one.
        http::request_parser<http::string_body> parser;
        parser.body_limit(kBodyLimit);
        auto [ec, n] = co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
        control->idle = false;
        // The headers are already parsed at this point, so the guard can still judge the origin;
        // here its decision affects only the CORS headers. The rest of the body is left unread, so
        // the connection cannot carry another request and is closed.
        if (ec == http::error::body_limit) {
            auto res = text_response(http::status::payload_too_large,
                                     "Failed to buffer the request body: length limit exceeded");
            add_cors_headers(res, check_request(ctx->server.origins, parser.get().base(), path_of(parser.get().target())), false);
            res.keep_alive(false);
            res.prepare_payload();
            co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
            break;
        }
        // A client that closes between requests also ends up here, as end of stream.
        if (ec) break;
        // Taken after the body has arrived, so the logged latency leaves out the time spent
        // receiving.
        const auto started = std::chrono::steady_clock::now();
        HttpRequest req = parser.release();
        // What the answer needs of the request, which the route's handler takes over.
        const auto version = req.version();
        const auto method = req.method();
        const bool wants_keep_alive = req.keep_alive();
        // Judged before routing, so a refused caller gets 403 for unknown paths too and cannot
        // tell which routes exist.
        auto guard = check_request(ctx->server.origins, req.base(), path_of(req.target()));
        HttpResponse res;
        bool preflight = false;
        if (!guard.allowed) {
            res = text_response(http::status::forbidden, guard.refusal);
        } else if (method == http::verb::options) {
            // An admitted OPTIONS request gets 200 for any path, since no route is matched.
            res = empty_response(http::status::ok);
            preflight = true;
        } else {
            auto route = match_route(method, path_of(req.target()));
            if (route.outcome == RouteMatch::Outcome::not_found) {
                res = empty_response(http::status::not_found);
            } else if (route.outcome == RouteMatch::Outcome::method_not_allowed) {
                res = empty_response(http::status::method_not_allowed);
                res.set(http::field::allow, route.allow);
            } else if (route.socket != nullptr) {
                // The upgrade headers are checked first, so admit sees only requests that can go
                // on to the handshake.
                if (auto problem = upgrade_problem(req); !problem.empty()) {
                    res = text_response(http::status::bad_request, problem);
                } else {
                    auto admitted = route.socket->admit(UpgradeRequest{ctx->server, req, guard.from_browser, ctx->state});
                    // A refusal is sent as an ordinary HTTP response, before any handshake, and
                    // the connection may go on to another request.
                    if (auto* refusal = std::get_if<HttpResponse>(&admitted)) {
                        res = std::move(*refusal);
                    } else {
                        // The connection is a WebSocket from here on, no longer an HTTP connection.
                        registration.reset();
                        // Awaited here, so this coroutine lasts as long as the WebSocket run. The
                        // stream is moved from afterwards, hence the return past the tail and the
                        // final shutdown.
                        co_await accept_and_run(std::move(stream), std::move(req),
                                                std::get<SocketRun>(std::move(admitted)));
                        co_return;
                    }
                }
            } else {
                res = co_await handle_http_route(ctx->server, route, std::move(req), ctx->state);
                // A HEAD answer carries the length of the body it leaves out: a body of 120 bytes
                // gives Content-Length 120 and nothing after the headers.
                if (route.head) {
                    res.prepare_payload();
                    auto length = res.body().size();
                    res.body().clear();
                    res.content_length(length);
                }
            }
        }
        // Applied to error answers as well, so an admitted page can read a 404.
        add_cors_headers(res, guard, preflight);
        res.version(version);
        bool keep_alive = wants_keep_alive && !control->stopping;
        res.keep_alive(keep_alive);
        // For HEAD this would recompute the length from the cleared body and overwrite it with 0.
        if (method != http::verb::head) res.prepare_payload();
        log_failed_response(res, started);
        auto [wec, wn] = co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
        if (wec || !keep_alive || control->stopping) break;
    }
    boost::system::error_code ignored;
    // Ends only the sending side, after the last response; an error is ignored because the peer
    // may already be gone.
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

}  // namespace vantrel::tov
