/*
 * Plays a WebSocket server for a single client, with blocking calls on a thread of its own. The
 * constructor listens before it starts that thread, so a client can connect once construction has
 * succeeded. The thread publishes what it saw under one mutex, and the getters copy it out under
 * the same mutex. The destructor shuts the sockets down to unblock the thread, then joins it.
 */
#include "e2e/vantrel-client/closing_ready_socket.h"

#include <sys/socket.h>

#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "support/net_clients.h"

namespace vantrel::e2e {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

ClosingReadySocket::ClosingReadySocket() {
    boost::system::error_code error;
    const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), testing::kTovPort);
    // Each step runs only if those before it succeeded: with the port taken, bind fails, listen is
    // skipped, listening_ stays false and no thread starts.
    acceptor_.open(at.protocol(), error);
    if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor_.bind(at, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    listening_ = !error;
    if (listening_) thread_ = std::thread([this] { serve(); });
}

ClosingReadySocket::~ClosingReadySocket() {
    boost::system::error_code ignored;
    // Wakes an accept that still waits (closing alone does not).
    if (acceptor_.is_open()) ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    acceptor_.close(ignored);
    {
        std::lock_guard lock(mutex_);
        // Ends a read that serve() is blocked in; otherwise the join below would wait until the
        // client goes.
        if (socket_) socket_->shutdown(tcp::socket::shutdown_both, ignored);
    }
    if (thread_.joinable()) thread_.join();
}

std::string ClosingReadySocket::target() const {
    std::lock_guard lock(mutex_);
    return target_;
}

bool ClosingReadySocket::client_gone() const {
    std::lock_guard lock(mutex_);
    return gone_;
}

std::string ClosingReadySocket::bytes_after_upgrade() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

void ClosingReadySocket::serve() {
    boost::system::error_code error;
    auto socket = std::make_shared<tcp::socket>(acceptor_.accept(error));
    if (error) return;
    {
        std::lock_guard lock(mutex_);
        // Lets the destructor reach the socket, and keeps the connection open after serve()
        // returns.
        socket_ = socket;
    }
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(*socket, buffer, request, error);
    if (error) return;
    {
        std::lock_guard lock(mutex_);
        target_ = request.target();
    }
    // Holds the socket by reference and does only the handshake. Later reads and writes use the
    // socket directly, so Beast neither answers the client's close frame nor ends the connection.
    beast::websocket::stream<tcp::socket&> peer(*socket);
    peer.accept(request, error);
    if (error) return;
    // Close, code 1000, written as it is; the connection stays open.
    const char close[] = {'\x88', '\x02', '\x03', '\xe8'};
    asio::write(*socket, asio::buffer(close), error);
    char bytes[256];
    while (!error) {
        const std::size_t n = socket->read_some(asio::buffer(bytes), error);
        // Locked only after the read returns, so the getters never wait for the client. The read
        // that fails gives n = 0 and appends nothing.
        std::lock_guard lock(mutex_);
        bytes_.append(bytes, n);
    }
    std::lock_guard lock(mutex_);
    // Stays false if the accept, the request or the upgrade failed. Once it is true, bytes_ no
    // longer changes.
    gone_ = true;
}

}  // namespace vantrel::e2e
