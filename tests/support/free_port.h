// A loopback TCP port for a test's server, free at the moment it is chosen. It is taken below the
// system's range of ephemeral ports: the system gives those to every outgoing connection (of any
// test running beside this one), so a port from there can be taken again before the test's server
// binds it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace vantrel::testing {

namespace free_port_detail {

inline bool bindable(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The lowest port of the ephemeral range (32768 where the system does not say).
inline int ephemeral_start() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    return range >> low && low > 1024 ? low : 32768;
}

}  // namespace free_port_detail

// 0 when no port could be had.
inline int free_loopback_port() {
    const int high = free_port_detail::ephemeral_start() - 1;
    const int low = high > 12000 ? 10000 : 1025;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(low, high);
    for (int attempt = 0; attempt < 100; ++attempt)
        if (const int port = pick(random); free_port_detail::bindable(port)) return port;
    return 0;
}

}  // namespace vantrel::testing
