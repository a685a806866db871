/*
 * Runs the accept loop on the calling thread, with one detached thread watching standard input and
 * another serving each connection. All connection threads share a single handler, so it must
 * tolerate concurrent calls. An exception in one connection stays there, while one from setup or
 * accepting ends the loop.
 */
#include "fakes/loopback_http_server.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>

namespace vantrel::fakes {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

void report(const std::string& program, const std::exception& e) { std::cerr << program << ": " << e.what() << '\n'; }

}  // namespace

int serve_loopback_connections(const std::string& program, const std::string& port, ConnectionHandler handle) {
    // Connection threads are detached and may outlive this frame when accepting fails.
    auto shared_handle = std::make_shared<const ConnectionHandler>(std::move(handle));
    try {
        asio::io_context io;
        tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))});
        // The acceptor is already listening here, so the starter may connect once it reads the
        // line; std::endl flushes it through a pipe.
        std::cout << acceptor.local_endpoint().port() << std::endl;
        std::thread([] {
            char c;
            while (::read(STDIN_FILENO, &c, 1) > 0) {
            }
            // Skips destructors and exit handlers, since the accept loop and connection threads
            // may still be running.
            std::_Exit(0);
        }).detach();
        for (;;) {
            tcp::socket socket = acceptor.accept();
            std::thread([program, shared_handle, s = std::move(socket)]() mutable {
                // An exception leaving a thread's function would terminate the whole process.
                try {
                    (*shared_handle)(std::move(s));
                } catch (const std::exception& e) {
                    report(program, e);
                }
            }).detach();
        }
    } catch (const std::exception& e) {
        report(program, e);
        return 1;
    }
}

}  // namespace vantrel::fakes
