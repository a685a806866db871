// Starts fake_remote_server for one test: a script file and a requests file in a temporary
// folder, the process on a free loopback port, and everything gone when the object is.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fakes/fake_server_child.h"

namespace vantrel::test_support {

class FakeRemoteServer {
public:
    // `folder` must exist; the script starts empty (every request answers 404).
    explicit FakeRemoteServer(const std::filesystem::path& folder)
        : script_(write_script(folder / "fake_script.json", nlohmann::json::array())),
          child_(VANTREL_FAKE_REMOTE_SERVER, {"0", script_.string(), (folder / "fake_requests.jsonl").string()},
                 folder / "fake_requests.jsonl") {}

    [[nodiscard]] int port() const { return child_.port(); }
    [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

    void set_routes(const nlohmann::json& routes) const { write_script(script_, routes); }

    // Every request received so far, one JSON object each.
    [[nodiscard]] std::vector<nlohmann::json> requests() const { return child_.requests(); }

private:
    static std::filesystem::path write_script(const std::filesystem::path& file, const nlohmann::json& routes) {
        std::ofstream(file) << routes.dump();
        return file;
    }

    std::filesystem::path script_;
    FakeServerChild child_;
};

}  // namespace vantrel::test_support
