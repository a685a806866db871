// The open HTTP connections of the server (not yet upgraded to WebSockets), so that a
// graceful stop can let each finish its request in progress and close, and wait for them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "runtime/notify.h"

namespace vantrel::tov {

// Touched only on its connection's strand.
struct HttpConnectionControl {
    explicit HttpConnectionControl(boost::asio::any_io_executor s) : strand(std::move(s)) {}
    boost::asio::any_io_executor strand;
    boost::beast::tcp_stream* stream = nullptr;  // null once the connection let go of it
    bool idle = false;                           // waiting for the next request
    bool stopping = false;                       // close after the request in progress
};

class HttpConnections {
public:
    // False when the server is already stopping: the connection must close at once.
    bool add(const std::shared_ptr<HttpConnectionControl>& control, std::uint64_t& id);
    void remove(std::uint64_t id);
    // Asks every connection to finish its request in progress and close; idle ones close now.
    void stop_all();
    // Completes when no connection is left.
    boost::asio::awaitable<void> wait_until_empty();

private:
    std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<HttpConnectionControl>> live_;
    std::uint64_t next_id_ = 1;
    bool stopping_ = false;
    rt::Notify changed_;
};

}  // namespace vantrel::tov
