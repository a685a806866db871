// TLS for the fake servers: a fresh self-signed certificate for 127.0.0.1 (no client trusts it
// unless told to accept any), and one connection served over it.
#pragma once

#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/error.hpp>

namespace vantrel::fakes {

// A P-256 key and a certificate for 127.0.0.1 signed with it, valid for a day. Throws when
// OpenSSL cannot make or use them.
void use_self_signed_certificate(boost::asio::ssl::context& tls);

// The handshake, then `serve(stream)`; a client that refuses the certificate ends it at the
// handshake.
template <class Serve>
void serve_over_tls(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& tls, Serve&& serve) {
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(socket), tls);
    boost::beast::error_code ec;
    stream.handshake(boost::asio::ssl::stream_base::server, ec);
    if (ec) return;
    std::forward<Serve>(serve)(stream);
    stream.shutdown(ec);
}

}  // namespace vantrel::fakes
