/*
 * Speaks the client side of one WebSocket connection, building and parsing the frames itself and
 * leaving the HTTP exchange to Beast. The calls go in order: connect, handshake, read as often as
 * needed, then reset. handshake and read share buffer_, which carries bytes that arrived early
 * from one step to the next; frames are cut from its front, and fill tops it up when it runs
 * short. Socket failures and protocol errors come back as error codes. After an error the place in
 * the stream may be lost, in the middle of a frame for instance, so reading cannot simply go on.
 */
#include "web_api/ready_connection.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>
#include <boost/beast/websocket/error.hpp>

#include "base/text/base64.h"

namespace vantrel::client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using boost::system::error_code;

// The bit 0x8 marks the control frames (close, ping, pong); read tells them from data frames by
// it.
enum Opcode : unsigned { continuation = 0x0, text = 0x1, binary = 0x2, close = 0x8, ping = 0x9, pong = 0xa };

// From the kernel's random source; the handshake key and the masks need not be secret, only
// unpredictable.
std::string random_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // The kernel may hand over fewer bytes than asked for, so each round goes on from
        // `filled`; an interrupted call is simply repeated.
        const ssize_t n = ::getrandom(bytes.data() + filled, count - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;  // the bytes not drawn stay 0: still a valid key and mask
        }
        filled += static_cast<std::size_t>(n);
    }
    return bytes;
}

// The answer RFC 6455 demands for a key: the Base64 form of the SHA-1 hash of the key joined to a
// fixed GUID. It shows that the server understood the handshake.
std::string accept_for(std::string_view key) {
    websocket::detail::sec_ws_accept_type accept;
    websocket::detail::make_sec_ws_accept(accept, key);
    return std::string(accept.data(), accept.size());
}

// What beast's own client checks of the server's answer.
error_code check_upgrade(const http::response<http::string_body>& response, std::string_view key) {
    if (response.version() != 11) return websocket::error::bad_http_version;
    if (response.result() != http::status::switching_protocols) return websocket::error::upgrade_declined;
    // The header is searched as a list of tokens, without regard to case, because it may hold
    // several: "keep-alive, Upgrade" passes.
    if (!http::token_list{response[http::field::connection]}.exists("upgrade"))
        return websocket::error::no_connection_upgrade;
    if (!http::token_list{response[http::field::upgrade]}.exists("websocket"))
        return websocket::error::no_upgrade_websocket;
    const auto accept = response.find(http::field::sec_websocket_accept);
    if (accept == response.end()) return websocket::error::no_sec_accept;
    if (accept->value() != accept_for(key)) return websocket::error::bad_sec_accept;
    return {};
}

// The first byte is the most significant: the bytes 0x01 0x00 give 256. The caller keeps `count`
// at 8 or below, which is what the result can hold.
std::uint64_t big_endian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

}  // namespace

// redirect_error turns a failed operation into a returned code; with plain use_awaitable it would
// be thrown. The other socket operations here do the same.
asio::awaitable<error_code> ReadyConnection::connect(const asio::ip::tcp::endpoint& to) {
    error_code error;
    co_await stream_.async_connect(to, asio::redirect_error(asio::use_awaitable, error));
    co_return error;
}

// Only the views are kept in the coroutine's frame, so the caller must keep the characters behind
// `host` and `target` alive until it has finished.
asio::awaitable<error_code> ReadyConnection::handshake(std::string_view host, std::string_view target,
                                                       std::chrono::milliseconds limit) {
    const std::string key = text::base64_encode(random_bytes(16));
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, host);
    request.set(http::field::upgrade, "websocket");
    request.set(http::field::connection, "Upgrade");
    request.set(http::field::sec_websocket_key, key);
    request.set(http::field::sec_websocket_version, "13");

    error_code error;
    // Set once for both the write and the read, so a slow write leaves less time for the answer.
    stream_.expires_after(limit);
    co_await http::async_write(stream_, request, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return error;
    // Bytes past the answer stay in the buffer: the server's first frame may come with it.
    http::response_parser<http::string_body> parser;
    // A 101 answer has no body, so this bounds only what a refusal may send along.
    parser.body_limit(64 * 1024);
    co_await http::async_read(stream_, buffer_, parser, asio::redirect_error(asio::use_awaitable, error));
    if (error) co_return error;
    co_return check_upgrade(parser.get(), key);
}

asio::awaitable<error_code> ReadyConnection::fill(std::size_t count, std::chrono::milliseconds limit) {
    error_code error;
    // The limit is renewed for each read, so it measures silence and not the total time. Nothing
    // is read when the buffer already holds enough.
    while (buffer_.size() < count) {
        stream_.expires_after(limit);
        // Asking for at least 4096 bytes lets one read bring in several small frames; what is not
        // needed yet stays in the buffer.
        const std::size_t read = co_await stream_.async_read_some(buffer_.prepare(std::max<std::size_t>(count, 4096)),
                                                                  asio::redirect_error(asio::use_awaitable, error));
        buffer_.commit(read);
        if (error) co_return error;
    }
    co_return error;
}

asio::awaitable<error_code> ReadyConnection::pong(std::string_view payload, std::chrono::milliseconds limit) {
    std::string frame;
    frame.push_back(static_cast<char>(0x80 | Opcode::pong));
    // For a payload of 5 bytes this is 0x85, and the frame has 2 + 4 + 5 = 11 bytes. A payload
    // above 125 would need an extended length, which is not written here.
    frame.push_back(static_cast<char>(0x80 | payload.size()));  // masked; a ping's payload is at most 125 bytes
    const std::string mask = random_bytes(4);
    frame += mask;
    for (std::size_t i = 0; i < payload.size(); ++i) frame.push_back(static_cast<char>(payload[i] ^ mask[i % 4]));
    error_code error;
    stream_.expires_after(limit);
    co_await asio::async_write(stream_, asio::buffer(frame), asio::redirect_error(asio::use_awaitable, error));
    co_return error;
}

asio::awaitable<error_code> ReadyConnection::read(ReadyMessage& message, std::chrono::milliseconds limit) {
    message = {};
    // True between the first frame of a message and its final one. It lives outside the loop
    // because control frames may arrive between the fragments.
    bool in_message = false;
    for (;;) {
        if (auto error = co_await fill(2, limit)) co_return error;
        const auto* head = static_cast<const unsigned char*>(buffer_.data().data());
        const bool final = (head[0] & 0x80) != 0;
        const unsigned opcode = head[0] & 0x0f;
        if ((head[0] & 0x70) != 0) co_return websocket::error::bad_reserved_bits;  // no extension was agreed
        if ((head[1] & 0x80) != 0) co_return websocket::error::bad_masked_frame;   // a server never masks
        const unsigned short_length = head[1] & 0x7f;
        // A short length of 126 means that the real one follows in 2 bytes, 127 that it follows in
        // 8; up to 125 it is the length itself.
        const std::size_t extended = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
        if (auto error = co_await fill(2 + extended, limit)) co_return error;
        // The pointer is taken again because fill may have moved the buffer's storage.
        head = static_cast<const unsigned char*>(buffer_.data().data());
        std::uint64_t length = extended ? big_endian(head + 2, extended) : short_length;
        // The shortest form is required: a length of 100 sent in 2 bytes is refused, and so is
        // 65535 sent in 8. The top bit of the 8-byte form must be 0.
        if ((extended == 2 && length < 126) || (extended == 8 && (length < 0x10000 || (length >> 63) != 0)))
            co_return websocket::error::bad_size;
        buffer_.consume(2 + extended);

        if ((opcode & 0x8) != 0) {
            if (!final) co_return websocket::error::bad_control_fragment;
            // This bound also keeps the pong's one-byte length valid and the fill below small.
            if (length > 125) co_return websocket::error::bad_control_size;
            if (auto error = co_await fill(length, limit)) co_return error;
            const std::string payload(static_cast<const char*>(buffer_.data().data()), length);
            buffer_.consume(length);
            switch (opcode) {
                case Opcode::close:
                    // A close in the middle of a fragmented message replaces whatever had been
                    // gathered of it.
                    message = {ReadyMessage::Kind::close, length, payload.substr(0, ReadyConnection::kept_bytes)};
                    co_return error_code{};
                case Opcode::ping:
                    if (auto error = co_await pong(payload, limit)) co_return error;
                    // Goes on with the outer loop, leaving `in_message` and the partly gathered
                    // message as they were.
                    continue;
                case Opcode::pong:
                    continue;
                default:
                    co_return websocket::error::bad_opcode;
            }
        }

        if (opcode == Opcode::continuation) {
            // A continuation needs a message already begun, and a new text or binary frame needs
            // the previous message finished; the kind is set by the first frame only.
            if (!in_message) co_return websocket::error::bad_continuation;
        } else if (opcode == Opcode::text || opcode == Opcode::binary) {
            if (in_message) co_return websocket::error::bad_data_frame;
            in_message = true;
            message.kind = opcode == Opcode::text ? ReadyMessage::Kind::text : ReadyMessage::Kind::binary;
        } else {
            co_return websocket::error::bad_opcode;
        }
        // The payload is taken as it comes; only its first bytes are kept.
        for (std::uint64_t left = length; left > 0;) {
            if (auto error = co_await fill(1, limit)) co_return error;
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer_.size()));
            // With 50 bytes kept and 30 taken, 64 - 50 = 14 more are kept; the size still grows by
            // 30.
            const std::size_t keep = std::min(take, ReadyConnection::kept_bytes - std::min(message.start.size(), ReadyConnection::kept_bytes));
            message.start.append(static_cast<const char*>(buffer_.data().data()), keep);
            buffer_.consume(take);
            left -= take;
            message.size += take;
        }
        // Without the final bit the loop reads on, and the next fragment adds to the same message.
        if (final) co_return error_code{};
    }
}

void ReadyConnection::reset() {
    auto& socket = stream_.socket();
    error_code ignored;
    // The option must be set before the close, since it decides how the close ends the connection.
    socket.set_option(asio::socket_base::linger(true, 0), ignored);
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

}  // namespace vantrel::client
