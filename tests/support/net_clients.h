// Small blocking HTTP and WebSocket clients for end-to-end tests of the local server.
// Every read has a time limit, so a missing answer fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "support/event_wait.h"

namespace vantrel::testing {

using namespace std::chrono_literals;

inline constexpr unsigned short kTovPort = 4875;

using Headers = std::vector<std::pair<std::string, std::string>>;
using HttpResult = boost::beast::http::response<boost::beast::http::string_body>;

// One request on a new connection; Host is "127.0.0.1:4875" unless `headers` names one.
// A transport failure gives a response with status 0 (result_int() == 0). An answer the
// server sends before it has read the whole body (and then closes) is still read.
HttpResult http_request(std::string method, std::string target, Headers headers = {}, std::string body = {});

// Writes `bytes` as they are on a new connection and returns every byte the server sends
// until it closes the connection or `timeout` passes.
std::string raw_exchange(std::string_view bytes, std::chrono::milliseconds timeout = test_support::kEventLimit);

class WsClient {
public:
    // Opens ws://127.0.0.1:4875<target>; check `connected()` and, on refusal, `refusal()`.
    explicit WsClient(std::string target, Headers headers = {});
    ~WsClient();

    bool connected() const;
    // The HTTP answer (status, headers, body) when the upgrade was refused.
    const HttpResult& refusal() const;

    bool send_text(std::string_view text);
    bool send_binary(std::string_view bytes);
    bool ping(std::string_view payload = {});
    // The next text or binary message; nullopt on time-out, close or error, after which
    // the client reads nothing more.
    std::optional<std::string> read(std::chrono::milliseconds timeout = test_support::kEventLimit);
    // True once the server has closed (close frame or end of stream) within the time limit;
    // messages that arrive first are collected into `before`.
    bool wait_closed(std::chrono::milliseconds timeout = test_support::kEventLimit,
                     std::vector<std::string>* before = nullptr);
    // Whether the server sent a close frame (as opposed to only ending the stream).
    bool got_close_frame() const;
    void close();
    // Sends a close frame and keeps the TCP connection open, reading nothing, as a browser does
    // while it waits for the answer.
    bool send_close_keeping_tcp();
    // Whether the server answered with a close frame and then ended the TCP stream within the
    // time limit; messages before the close frame are passed over.
    bool close_answered(std::chrono::milliseconds timeout = test_support::kEventLimit);
    // Drops the TCP connection without a close frame.
    void drop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantrel::testing
