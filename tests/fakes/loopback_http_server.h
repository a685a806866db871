// The server side that the fake HTTP servers share: a listener on 127.0.0.1 that tells its
// starter the port, a thread for each connection, an end with the starter's hold on standard
// input, and the reading of one request from a connection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

namespace vantrel::fakes {

using ConnectionHandler = std::function<void(boost::asio::ip::tcp::socket)>;
using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

// Listens on 127.0.0.1 at `port` (a number; "0" takes a free one), prints the port it got and a
// line feed on standard output, and hands each connection to `handle` on a thread of its own. The
// process ends as soon as its standard input closes: whoever started it holds that.
// Returns only when it cannot listen or accept: 1, having said why on standard error as
// "<program>: <reason>". A connection whose handling throws is reported the same way and dropped.
int serve_loopback_connections(const std::string& program, const std::string& port, ConnectionHandler handle);

// One request read from `stream`, its body at most `body_limit` bytes; nothing when the peer went
// away or sent something that is not a request.
template <class Stream>
std::optional<HttpRequest> read_http_request(Stream& stream, std::uint64_t body_limit) {
    boost::beast::flat_buffer buffer;
    boost::beast::http::request_parser<boost::beast::http::string_body> parser;
    parser.body_limit(body_limit);
    boost::beast::error_code ec;
    boost::beast::http::read(stream, buffer, parser, ec);
    if (ec) return std::nullopt;
    return parser.release();
}

}  // namespace vantrel::fakes
