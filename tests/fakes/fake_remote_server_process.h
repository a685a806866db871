// Starts fake_remote_server for one test: a script file and a requests file in a temporary
// folder, the process on a free loopback port, and everything gone when the object is.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/fake_server_child.h"

namespace vantrel::test_support {

enum class Transport { http, https };

// Bytes as a route's "body_hex".
inline std::string hex_of(std::string_view bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

class FakeRemoteServer {
public:
    // `folder` must exist; the script starts empty (every request answers 404). Over https the
    // server shows a self-signed certificate for 127.0.0.1. It listens on `port`, or on a free
    // one when that is 0.
    explicit FakeRemoteServer(const std::filesystem::path& folder, Transport transport = Transport::http, int port = 0)
        : script_(write_script(folder / "fake_script.json", nlohmann::json::array())),
          scheme_(transport == Transport::https ? "https" : "http"),
          child_(VANTREL_FAKE_REMOTE_SERVER, arguments(script_, folder / "fake_requests.jsonl", transport, port),
                 folder / "fake_requests.jsonl") {}

    [[nodiscard]] int port() const { return child_.port(); }
    [[nodiscard]] std::string origin() const { return scheme_ + "://127.0.0.1:" + std::to_string(port()); }

    void set_routes(const nlohmann::json& routes) const { write_script(script_, routes); }

    // Every request received so far, one JSON object each.
    [[nodiscard]] std::vector<nlohmann::json> requests() const { return child_.requests(); }

private:
    static std::vector<std::string> arguments(const std::filesystem::path& script, const std::filesystem::path& requests,
                                              Transport transport, int port) {
        std::vector<std::string> args{std::to_string(port), script.string(), requests.string()};
        if (transport == Transport::https) args.emplace_back("--tls");
        return args;
    }

    static std::filesystem::path write_script(const std::filesystem::path& file, const nlohmann::json& routes) {
        std::ofstream(file) << routes.dump();
        return file;
    }

    std::filesystem::path script_;
    std::string scheme_;
    FakeServerChild child_;
};

}  // namespace vantrel::test_support
