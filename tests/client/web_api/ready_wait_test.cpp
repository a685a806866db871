// The readiness wait against a WebSocket server of the test's own on loopback.
#include "web_api/ready_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "runtime/runtime.h"
#include "support/free_port.h"

namespace vantrel::client {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using namespace std::string_literals;

using Peer = websocket::stream<tcp::socket>;

// Waits, without a time of its own, until the client has gone.
void until_client_gone(tcp::socket& socket) {
    // The bytes read are thrown away; only the error matters. An orderly end comes as eof and a
    // reset as connection_reset, and either one leaves the loop, so this blocks for as long as the
    // client keeps the connection.
    char byte;
    boost::system::error_code error;
    while (!error) socket.read_some(asio::buffer(&byte, 1), error);
}

// The same wait one level up. Beast handles control frames inside read(), and a close received
// there ends the loop with an error just as a dropped connection does. Whole messages from the
// client only pile up in the buffer.
void until_client_gone(Peer& peer) {
    beast::flat_buffer buffer;
    boost::system::error_code error;
    while (!error) peer.read(buffer, error);
}

// One connection on a loopback port: the upgrade request is recorded, then `serve` runs.
class ReadySocket {
public:
    // `accept` completes the handshake, `refuse` answers 403 and `ignore` never answers. The last
    // two hold the connection until the client leaves and never reach `serve`, which may therefore
    // be null for them.
    enum class Upgrade { accept, refuse, ignore };

    // Port 0 lets the system choose a free port, which port() reads back. Listening starts before
    // the thread does, so a client may connect as soon as the constructor returns: the system
    // queues the connection until accept() takes it.
    ReadySocket(Upgrade upgrade, std::function<void(Peer&)> serve) {
        acceptor_.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        acceptor_.listen();
        // The thread uses `this`, so the object has to stay where it is until the destructor has
        // joined. It takes one connection and then ends; a second client would not be served.
        thread_ = std::thread([this, upgrade, serve = std::move(serve)] {
            boost::system::error_code error;
            tcp::socket socket = acceptor_.accept(error);
            if (error) return;
            // Leaves before anything is recorded, so target() and host() stay empty in this mode.
            if (upgrade == Upgrade::ignore) return until_client_gone(socket);
            beast::flat_buffer buffer;
            http::request<http::string_body> request;
            http::read(socket, buffer, request, error);
            if (error) return;
            {
                // The test's thread reads these fields through the getters, hence the lock. They
                // are filled before any answer goes out, so a client that has seen its upgrade
                // accepted or refused finds them complete.
                std::lock_guard lock(mutex_);
                target_ = request.target();
                host_ = request[http::field::host];
                // Either header counts, so a false result means that neither Origin nor Referer
                // was sent.
                had_origin_ = request.count(http::field::origin) > 0 || request.count(http::field::referer) > 0;
            }
            if (upgrade == Upgrade::refuse) {
                // The zero length ends the response at once; without it the client could take the
                // body to last until the connection closes, which this side does not do first.
                const std::string answer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
                asio::write(socket, asio::buffer(answer), error);
                return until_client_gone(socket);
            }
            Peer peer(std::move(socket));
            // The request has already been read from the socket, so it has to be handed over;
            // accept() without it would wait for another one.
            peer.accept(request, error);
            if (!error) serve(peer);
        });
    }
    // join() returns only when `serve` has, and that is usually when the client has closed its
    // connection. Tests that read what the thread wrote use this: they put the server in an inner
    // block and look at the results after it. A client that never let go would hang the test here.
    ~ReadySocket() {
        boost::system::error_code ignored;
        acceptor_.close(ignored);
        thread_.join();
    }

    unsigned short port() const { return acceptor_.local_endpoint().port(); }
    std::string target() const {
        std::lock_guard lock(mutex_);
        return target_;
    }
    std::string host() const {
        std::lock_guard lock(mutex_);
        return host_;
    }
    bool had_origin() const {
        std::lock_guard lock(mutex_);
        return had_origin_;
    }

private:
    // Never run: the server's calls are all synchronous. It is declared before the acceptor, which
    // is built on it.
    asio::io_context io_;
    tcp::acceptor acceptor_{io_, tcp::v4()};
    mutable std::mutex mutex_;
    std::string target_, host_;
    bool had_origin_ = false;
    std::thread thread_;
};

// `settled` counts the calls of the upgrade hook, so a missing call and a repeated one both show
// up, and `lines` keeps the reports in order.
struct Outcome {
    bool ready = false;
    int settled = 0;
    std::vector<std::string> lines;
};

// Runs one whole wait and blocks the caller until it is over. The hooks write to `outcome` by
// reference without a lock, so it is read only after block_on() has returned, and it is declared
// before the runtime so that it outlives it.
Outcome wait(unsigned short port, std::chrono::milliseconds limit = 60s,
             std::string target = ready_target("https://server.example:8443")) {
    Outcome outcome;
    ReadyWaitOptions options;
    options.port = port;
    options.target = std::move(target);
    options.receive_limit = limit;
    ReadyWaitHooks hooks;
    hooks.upgrade_settled = [&outcome] { ++outcome.settled; };
    hooks.report = [&outcome](const std::string& line) { outcome.lines.push_back(line); };
    rt::Runtime runtime(1);
    outcome.ready = runtime.block_on(wait_for_readiness(std::move(options), std::move(hooks)));
    return outcome;
}

// The stream remembers its message type, so it is set again for each text. This write() throws on
// failure, and an exception that leaves the server's thread ends the test program: call it only
// while the client is still connected.
void send_text(Peer& peer, std::string_view text) {
    peer.text(true);
    peer.write(asio::buffer(text));
}

TEST(ReadinessWait, RegistersTheServersOriginWithoutOriginHeaders) {
    ReadySocket server(ReadySocket::Upgrade::accept, [](Peer& peer) {
        send_text(peer, "on_ready");
        until_client_gone(peer);
    });
    // The server registered in the query is not the one connected to: the target carries
    // server.example with ':' as %3A and '/' as %2F, while the Host header names the loopback
    // port.
    const Outcome outcome = wait(server.port());
    EXPECT_TRUE(outcome.ready);
    EXPECT_EQ(outcome.settled, 1);
    EXPECT_TRUE(outcome.lines.empty());
    EXPECT_EQ(server.target(), "/ready?origin=https%3A%2F%2Fserver.example%3A8443");
    EXPECT_EQ(server.host(), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_FALSE(server.had_origin());
}

TEST(ReadinessWait, OnlyTheExactTextIsReadiness) {
    ReadySocket server(ReadySocket::Upgrade::accept, [](Peer& peer) {
        // Near misses: wrong case, a trailing space, a trailing line break, a missing prefix and
        // an empty message. The client has to stay through them all, because the exact bytes come
        // last.
        for (const char* text : {"ON_READY", "on_ready ", "on_ready\n", "ready", ""}) send_text(peer, text);
        peer.ping({});
        // Here the exact bytes travel in a binary message, and the wait is still expected to
        // succeed: the content decides, not the message type.
        peer.binary(true);
        peer.write(asio::buffer(std::string_view("on_ready")));
        until_client_gone(peer);
    });
    const Outcome outcome = wait(server.port());
    EXPECT_TRUE(outcome.ready);
    EXPECT_TRUE(outcome.lines.empty());
}

TEST(ReadinessWait, FallsBack) {
    struct Case {
        const char* name;
        ReadySocket::Upgrade upgrade;
        std::function<void(Peer&)> serve;
        std::chrono::milliseconds limit;
        // Whether exactly one line is expected; otherwise there must be none. A close from the
        // server and an unanswered upgrade fall back silently.
        bool reported;
    };
    // The limit is 300 ms where nothing but time can end the wait, and 60 s where the server's own
    // act should end it.
    const Case cases[] = {
        {"silence past the receive limit", ReadySocket::Upgrade::accept,
         [](Peer& peer) { until_client_gone(peer); }, 300ms, true},
        {"a text, then silence", ReadySocket::Upgrade::accept,
         [](Peer& peer) {
             send_text(peer, "hello");
             until_client_gone(peer);
         },
         300ms, true},
        {"a close from the server", ReadySocket::Upgrade::accept,
         [](Peer& peer) {
             // close() also waits for the client's answer. The client drops the connection
             // instead, so an error is normal here.
             boost::system::error_code ignored;
             peer.close(websocket::close_code::normal, ignored);
             until_client_gone(peer);
         },
         60s, false},
        {"a refused upgrade", ReadySocket::Upgrade::refuse, nullptr, 60s, true},
        {"an upgrade never answered", ReadySocket::Upgrade::ignore, nullptr, 300ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case; its destructor joins before the next case starts.
        ReadySocket server(c.upgrade, c.serve);
        const Outcome outcome = wait(server.port(), c.limit);
        EXPECT_FALSE(outcome.ready);
        EXPECT_EQ(outcome.settled, 1);
        EXPECT_EQ(outcome.lines.size(), c.reported ? 1u : 0u);
    }
}

// What the client sent after the upgrade, and how its connection ended.
struct AfterUpgrade {
    // Guards the two fields while the server's thread writes them. The tests read them without it,
    // after the server's destructor has joined that thread.
    std::mutex mutex;
    std::string bytes;
    boost::system::error_code end;
};

// Writes `frame` as it is (a server's frames are not masked), then keeps the connection open
// and records every byte the client sends until it goes.
std::function<void(Peer&)> send_raw_then_listen(std::string frame, AfterUpgrade& after) {
    // The function owns its frame but only refers to `after`, which must therefore be declared
    // before the server and outlive it.
    return [frame = std::move(frame), &after](Peer& peer) {
        // Goes below the WebSocket layer: Beast would not send a malformed frame, and it would
        // hide the client's control frames instead of showing their bytes.
        tcp::socket& socket = peer.next_layer();
        boost::system::error_code error;
        asio::write(socket, asio::buffer(frame), error);
        char bytes[256];
        while (!error) {
            // A failed read returns 0, so the last round appends nothing and the loop ends with
            // the reason in `error`.
            const std::size_t n = socket.read_some(asio::buffer(bytes), error);
            std::lock_guard lock(after.mutex);
            after.bytes.append(bytes, n);
        }
        std::lock_guard lock(after.mutex);
        after.end = error;
    };
}

// The client's end: its shutdown's FIN, or the reset of its close with linger time 0.
bool ended_by_client(const boost::system::error_code& end) {
    // Other errors, such as a failure of the frame's own write, do not count as the client's end.
    return end == asio::error::eof || end == asio::error::connection_reset;
}

// In the frame, 0x88 is a final close, 0x02 its length, and the payload 0x03 0xe8 is 3 * 256 + 232
// = 1000.
TEST(ReadinessWait, ACloseFromTheServerIsNeverAnsweredAndEndsTheWaitAtOnce) {
    AfterUpgrade after;
    Outcome outcome;
    std::chrono::steady_clock::duration waited{};
    {
        // Close, code 1000, and the TCP connection stays open for as long as the client keeps it.
        ReadySocket server(ReadySocket::Upgrade::accept,
                           send_raw_then_listen("\x88\x02\x03\xe8"s, after));
        const auto started = std::chrono::steady_clock::now();
        // The limit is twice the 60 s bound checked below, so a wait that ran until its limit
        // could not pass.
        outcome = wait(server.port(), 120s);
        waited = std::chrono::steady_clock::now() - started;
    }  // the server's thread has recorded how the connection ended
    EXPECT_FALSE(outcome.ready);
    EXPECT_EQ(outcome.settled, 1);
    EXPECT_TRUE(outcome.lines.empty());
    // Not the receive limit: the close itself ended the wait.
    EXPECT_LT(waited, 60s);
    EXPECT_EQ(after.bytes, "") << "the client answered the close";
    EXPECT_TRUE(ended_by_client(after.end)) << after.end.message();
}

TEST(ReadinessWait, AMalformedFrameEndsTheWaitWithoutACloseMessage) {
    struct Case {
        const char* name;
        std::string frame;
    };
    // Each frame breaks one framing rule: 0x82 sets the mask bit on a server's frame, 0xc1 sets a
    // reserved bit, 0x83 has the undefined opcode 3, 0x09 is a ping without the final bit, and
    // 0x80 continues a message that never began. The literals are split because a hex escape would
    // swallow a following "a" or "b", and the `s` suffix keeps the zero bytes, at which a plain C
    // string would stop.
    const Case cases[] = {
        {"a masked frame", "\x81\x82\x01\x02\x03\x04" "ab"s},
        {"reserved bits", "\xc1\x01" "a"s},
        {"an unknown opcode", "\x83\x00"s},
        {"a fragmented ping", "\x09\x00"s},
        {"a continuation without a message", "\x80\x01" "a"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AfterUpgrade after;
        Outcome outcome;
        {
            ReadySocket server(ReadySocket::Upgrade::accept, send_raw_then_listen(c.frame, after));
            outcome = wait(server.port(), 120s);
        }
        EXPECT_FALSE(outcome.ready);
        // Unlike a proper close, a malformed frame is reported, once.
        EXPECT_EQ(outcome.lines.size(), 1u);
        EXPECT_EQ(after.bytes, "");
        EXPECT_TRUE(ended_by_client(after.end)) << after.end.message();
    }
}

TEST(ReadinessWait, AFragmentedReadinessWithAPingBetweenIsReadinessAndThePingIsAnswered) {
    AfterUpgrade after;
    Outcome outcome;
    {
        // "on_" (text, not final), a ping "p", "ready" (continuation, final), all in one write,
        // with the upgrade's answer still in the client's buffer.
        ReadySocket server(ReadySocket::Upgrade::accept,
                           send_raw_then_listen("\x01\x03" "on_" "\x89\x01" "p" "\x80\x05" "ready"s, after));
        outcome = wait(server.port(), 120s);
    }
    EXPECT_TRUE(outcome.ready);
    EXPECT_TRUE(outcome.lines.empty());
    // A masked pong with the ping's payload.
    ASSERT_EQ(after.bytes.size(), 7u);
    // 0x8a is a final pong; 0x81 is the mask bit with length 1. Two header bytes, four mask bytes
    // and one payload byte make the seven.
    EXPECT_EQ(after.bytes.substr(0, 2), "\x8a\x81"s);
    // Byte 2 is the first mask byte and byte 6 the masked payload, so XOR gives the payload back.
    EXPECT_EQ(after.bytes[6] ^ after.bytes[2], 'p');
}

TEST(ReadinessWait, RefusedConnectionFallsBackAtOnce) {
    // No server is started on this port, so the connection should be refused. Zero means that no
    // port was found.
    const int port = testing::free_loopback_port();
    ASSERT_NE(port, 0);
    const Outcome outcome = wait(static_cast<unsigned short>(port));
    EXPECT_FALSE(outcome.ready);
    EXPECT_EQ(outcome.settled, 1);
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_NE(outcome.lines[0].find("refused"), std::string::npos) << outcome.lines[0];
}

TEST(ReadinessWait, TargetWithoutOrigin) {
    // An empty origin leaves out the whole query, not just its value.
    EXPECT_EQ(ready_target(""), "/ready");
    EXPECT_EQ(ready_target("http://127.0.0.1:3000"), "/ready?origin=http%3A%2F%2F127.0.0.1%3A3000");
}

}  // namespace
}  // namespace vantrel::client
