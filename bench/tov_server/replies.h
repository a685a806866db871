// What the bare server answers: the very bytes tov-subsystem answers the same requests with,
// taken from it at the start of a run, so that both servers send the same headers and bodies.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vantrel::bench {

// The requests both servers get.
inline constexpr const char* kHost = "127.0.0.1:4875";
inline constexpr const char* kPingTarget = "/debug/ping";
inline constexpr const char* kSocketTarget = "/ws";
inline constexpr const char* kSocketRequest = R"({"id":"1","type":"ping","payload":null})";

struct Replies {
    // The header fields of the answer to GET "/debug/ping", in order, without Content-Length.
    std::vector<std::pair<std::string, std::string>> ping_fields;
    std::string ping_body;
    std::string socket_greeting;  // the first message on a new "/ws" connection
    std::string socket_reply;     // the reply to kSocketRequest

    bool operator==(const Replies&) const = default;
};

// The replies as command-line arguments of the bare server, and back.
std::vector<std::string> replies_to_args(const Replies& replies);
ErrorOr<Replies> replies_from_args(const std::vector<std::string>& args);

}  // namespace vantrel::bench
