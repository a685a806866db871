// Starts fake_remote_server for one test: a script file and a requests file in a temporary
// folder, the process on a free loopback port, and everything gone when the object is.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runtime/process/spawn.h"

namespace vantrel::test_support {

class FakeRemoteServer {
public:
    // `folder` must exist; the script starts empty (every request answers 404).
    explicit FakeRemoteServer(const std::filesystem::path& folder)
        : script_(folder / "fake_script.json"), requests_(folder / "fake_requests.jsonl") {
        set_routes(nlohmann::json::array());
        std::ofstream(requests_).flush();
        process::SpawnSpec spec;
        spec.program = VANTREL_FAKE_REMOTE_SERVER;
        spec.args = {"0", script_.string(), requests_.string()};
        spec.in = process::Stdio::pipe;
        spec.out = process::Stdio::pipe;
        auto child = process::spawn(spec);
        if (!child) {
            ADD_FAILURE() << "cannot start " << spec.program << ": " << child.error().message;
            return;
        }
        stdin_ = child->take_stdin();
        process::UniqueFd out = child->take_stdout();
        child_.emplace(std::move(*child));
        std::string line;
        char c;
        while (::read(out.get(), &c, 1) == 1 && c != '\n') line.push_back(c);
        port_ = line.empty() ? 0 : std::stoi(line);
        if (port_ == 0) ADD_FAILURE() << "the fake server did not report its port";
    }

    FakeRemoteServer(const FakeRemoteServer&) = delete;
    FakeRemoteServer& operator=(const FakeRemoteServer&) = delete;

    ~FakeRemoteServer() {
        stdin_.reset();  // the fake exits when its standard input closes
        if (child_) (void)child_->wait();
    }

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void set_routes(const nlohmann::json& routes) const { std::ofstream(script_) << routes.dump(); }

    // Every request received so far, one JSON object each.
    [[nodiscard]] std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(requests_);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }

private:
    std::filesystem::path script_;
    std::filesystem::path requests_;
    std::optional<process::Child> child_;
    process::UniqueFd stdin_;
    int port_ = 0;
};

}  // namespace vantrel::test_support
