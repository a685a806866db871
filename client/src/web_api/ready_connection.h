// The client end of the readiness socket, spoken by hand on the TCP stream so that nothing goes
// out that the wait does not send itself: the opening handshake of RFC 6455 (no subprotocol, no
// extension, no header of its own), then frames read one at a time. A ping is answered with a
// pong; a close message is handed to the caller and never answered, nor is a malformed frame
// (no WebSocket library would leave either without a close message of its own).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/system/error_code.hpp>

namespace vantrel::client {

// One whole message: a text or binary message, its fragments joined, or a close message.
struct ReadyMessage {
    enum class Kind : std::uint8_t { text, binary, close };
    Kind kind = Kind::text;
    std::uint64_t size = 0;  // of the whole payload
    std::string start;       // its first bytes, at most ReadyConnection::kept_bytes of them
};

class ReadyConnection {
public:
    // The first bytes of a message that are kept; a longer payload is read past, not kept.
    static constexpr std::size_t kept_bytes = 64;

    explicit ReadyConnection(boost::asio::any_io_executor executor) : stream_(std::move(executor)) {}

    // One attempt, no time limit of its own.
    boost::asio::awaitable<boost::system::error_code> connect(const boost::asio::ip::tcp::endpoint& to);

    // The opening handshake for `target` with Host `host`, under one `limit` (beast's timeout
    // error when it runs out). A refused or malformed answer gives one of beast's websocket
    // handshake errors.
    boost::asio::awaitable<boost::system::error_code> handshake(std::string_view host, std::string_view target,
                                                                std::chrono::milliseconds limit);

    // The next text, binary or close message. Pings are answered and pongs skipped on the way.
    // Every read is bounded by `limit`, so the read fails (beast's timeout error) only after that
    // long without any data; a frame that breaks RFC 6455 fails it with beast's websocket error.
    boost::asio::awaitable<boost::system::error_code> read(ReadyMessage& message, std::chrono::milliseconds limit);

    // Resets the connection: the linger time 0 drops unsent data and sends a reset instead of
    // the orderly close; then both directions are shut and the socket is closed. Failures are
    // ignored, and no close message is sent.
    void reset();

private:
    // Until the buffer holds at least `count` bytes.
    boost::asio::awaitable<boost::system::error_code> fill(std::size_t count, std::chrono::milliseconds limit);
    // A pong with `payload`, masked as a client's frames must be.
    boost::asio::awaitable<boost::system::error_code> pong(std::string_view payload, std::chrono::milliseconds limit);

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;  // bytes read and not yet taken, the handshake's leftovers included
};

}  // namespace vantrel::client
