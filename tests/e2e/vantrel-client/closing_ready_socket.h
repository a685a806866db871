// A readiness socket in place of tov-subsystem's on 127.0.0.1:4875 (the test's own network
// namespace): it accepts one WebSocket upgrade, sends a close message at once and then keeps
// the TCP connection open, recording every byte the client sends until the client goes.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace vantrel::e2e {

class ClosingReadySocket {
public:
    ClosingReadySocket();
    ~ClosingReadySocket();
    ClosingReadySocket(const ClosingReadySocket&) = delete;
    ClosingReadySocket& operator=(const ClosingReadySocket&) = delete;

    [[nodiscard]] bool listening() const { return listening_; }
    // The upgrade's request target; empty until one came.
    [[nodiscard]] std::string target() const;
    // Whether the client has gone (its FIN or its reset), and what it sent after the upgrade.
    [[nodiscard]] bool client_gone() const;
    [[nodiscard]] std::string bytes_after_upgrade() const;

private:
    void serve();

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_{io_};
    bool listening_ = false;
    mutable std::mutex mutex_;
    std::string target_;
    std::string bytes_;
    bool gone_ = false;
    std::shared_ptr<boost::asio::ip::tcp::socket> socket_;
    std::thread thread_;
};

}  // namespace vantrel::e2e
