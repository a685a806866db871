#include "support/net_clients.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/stream.hpp>

namespace vantrel::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace {

void set_receive_timeout(tcp::socket& socket, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool connect_loopback(tcp::socket& socket) {
    boost::system::error_code ec;
    socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), kTovPort), ec);
    return !ec;
}

bool has_header(const Headers& headers, std::string_view name) {
    for (const auto& [n, v] : headers)
        if (beast::iequals(n, name)) return true;
    return false;
}

}  // namespace

HttpResult http_request(std::string method, std::string target, Headers headers, std::string body) {
    asio::io_context io;
    tcp::socket socket(io);
    HttpResult failed;
    failed.result(0);
    if (!connect_loopback(socket)) return failed;
    set_receive_timeout(socket, 10s);
    http::request<http::string_body> req(http::string_to_verb(method), target, 11);
    if (http::string_to_verb(method) == http::verb::unknown) req.method_string(method);
    if (!has_header(headers, "host")) req.set(http::field::host, "127.0.0.1:4875");
    for (const auto& [n, v] : headers) req.set(n, v);
    req.body() = std::move(body);
    if (!req.body().empty() || req.method() == http::verb::post) req.prepare_payload();
    req.keep_alive(false);
    boost::system::error_code ec;
    http::write(socket, req, ec);
    if (ec) return failed;
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    if (req.method() == http::verb::head) parser.skip(true);
    http::read(socket, buffer, parser, ec);
    if (ec && ec != http::error::end_of_stream) return failed;
    return parser.release();
}

struct WsClient::Impl {
    asio::io_context io;
    websocket::stream<tcp::socket> ws{io};
    bool connected = false;
    bool closed = false;
    bool close_frame = false;
    HttpResult refusal;
};

WsClient::WsClient(std::string target, Headers headers) : impl_(std::make_unique<Impl>()) {
    auto& socket = impl_->ws.next_layer();
    if (!connect_loopback(socket)) return;
    set_receive_timeout(socket, 10s);
    websocket::response_type response;
    boost::system::error_code ec;
    impl_->ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        for (const auto& [n, v] : headers) req.set(n, v);
    }));
    std::string host = "127.0.0.1:4875";
    for (const auto& [n, v] : headers)
        if (beast::iequals(n, "host")) host = v;
    impl_->ws.handshake(response, host, target, ec);
    if (ec) {
        impl_->refusal.result(response.result());
        impl_->refusal.body() = response.body();
        return;
    }
    impl_->connected = true;
}

WsClient::~WsClient() = default;

bool WsClient::connected() const { return impl_->connected; }
const HttpResult& WsClient::refusal() const { return impl_->refusal; }

bool WsClient::send_text(std::string_view text) {
    boost::system::error_code ec;
    impl_->ws.text(true);
    impl_->ws.write(asio::buffer(text.data(), text.size()), ec);
    return !ec;
}

bool WsClient::send_binary(std::string_view bytes) {
    boost::system::error_code ec;
    impl_->ws.binary(true);
    impl_->ws.write(asio::buffer(bytes.data(), bytes.size()), ec);
    return !ec;
}

bool WsClient::ping(std::string_view payload) {
    boost::system::error_code ec;
    impl_->ws.ping(websocket::ping_data(payload.data(), payload.size()), ec);
    return !ec;
}

std::optional<std::string> WsClient::read(std::chrono::milliseconds timeout) {
    if (!impl_->connected || impl_->closed) return std::nullopt;
    set_receive_timeout(impl_->ws.next_layer(), timeout);
    beast::flat_buffer buffer;
    boost::system::error_code ec;
    impl_->ws.read(buffer, ec);
    if (ec) {
        if (ec == websocket::error::closed) impl_->close_frame = true;
        impl_->closed = true;
        return std::nullopt;
    }
    return beast::buffers_to_string(buffer.data());
}

bool WsClient::wait_closed(std::chrono::milliseconds timeout, std::vector<std::string>* before) {
    if (!impl_->connected) return true;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!impl_->closed) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        set_receive_timeout(impl_->ws.next_layer(), left);
        beast::flat_buffer buffer;
        boost::system::error_code ec;
        impl_->ws.read(buffer, ec);
        if (!ec) {
            if (before) before->push_back(beast::buffers_to_string(buffer.data()));
            continue;
        }
        if (ec == websocket::error::closed) {
            impl_->close_frame = true;
        } else if (ec == asio::error::would_block || ec == asio::error::try_again || ec == asio::error::timed_out) {
            return false;
        }
        impl_->closed = true;
    }
    return true;
}

bool WsClient::got_close_frame() const { return impl_->close_frame; }

void WsClient::close() {
    boost::system::error_code ec;
    impl_->ws.close(websocket::close_code::normal, ec);
    impl_->closed = true;
}

void WsClient::drop() {
    boost::system::error_code ec;
    impl_->ws.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    impl_->ws.next_layer().close(ec);
    impl_->closed = true;
}

}  // namespace vantrel::testing
