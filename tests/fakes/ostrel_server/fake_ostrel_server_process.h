// Starts fake_ostrel_server for one test: its script and requests files in a folder the test
// owns, the process on a free loopback port, and everything gone when the object is.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/fake_server_child.h"

namespace vantrel::test_support {

class FakeOstrelServer {
public:
    enum class Transport { http, https_self_signed };

    // `folder` must exist. `script` as described in fake_ostrel_server.cpp.
    FakeOstrelServer(const std::filesystem::path& folder, const nlohmann::json& script,
                     Transport transport = Transport::http)
        : script_(write_script(folder / "ostrel_script.json", script)),
          scheme_(transport == Transport::http ? "http" : "https"),
          child_(VANTREL_FAKE_OSTREL_SERVER, arguments(script_, folder / "ostrel_requests.jsonl", transport),
                 folder / "ostrel_requests.jsonl") {}

    [[nodiscard]] std::string origin() const { return scheme_ + "://127.0.0.1:" + std::to_string(child_.port()); }

    void set_script(const nlohmann::json& script) const { write_script(script_, script); }

    // Every request received so far, one JSON object each, in arrival order.
    [[nodiscard]] std::vector<nlohmann::json> requests() const { return child_.requests(); }

private:
    static std::filesystem::path write_script(const std::filesystem::path& file, const nlohmann::json& script) {
        std::ofstream(file) << script.dump();
        return file;
    }
    static std::vector<std::string> arguments(const std::filesystem::path& script, const std::filesystem::path& requests,
                                              Transport transport) {
        std::vector<std::string> args{"0", script.string(), requests.string()};
        if (transport == Transport::https_self_signed) args.push_back("tls");
        return args;
    }

    std::filesystem::path script_;
    std::string scheme_;
    FakeServerChild child_;
};

}  // namespace vantrel::test_support
