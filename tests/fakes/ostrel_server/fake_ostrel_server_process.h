// Starts fake_ostrel_server for one test: its script and requests files in a folder the test
// owns, the process on a free loopback port, and everything gone when the object is.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runtime/process/spawn.h"

namespace vantrel::test_support {

class FakeOstrelServer {
public:
    enum class Transport { http, https_self_signed };

    // `folder` must exist. `script` as described in fake_ostrel_server.cpp.
    FakeOstrelServer(const std::filesystem::path& folder, const nlohmann::json& script,
                     Transport transport = Transport::http)
        : script_(folder / "ostrel_script.json"), requests_(folder / "ostrel_requests.jsonl"),
          scheme_(transport == Transport::http ? "http" : "https") {
        set_script(script);
        std::ofstream(requests_).flush();
        process::SpawnSpec spec;
        spec.program = VANTREL_FAKE_OSTREL_SERVER;
        spec.args = {"0", script_.string(), requests_.string()};
        if (transport == Transport::https_self_signed) spec.args.push_back("tls");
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
        if (port_ == 0) ADD_FAILURE() << "the fake Ostrel server did not report its port";
    }

    FakeOstrelServer(const FakeOstrelServer&) = delete;
    FakeOstrelServer& operator=(const FakeOstrelServer&) = delete;

    ~FakeOstrelServer() {
        stdin_.reset();  // the fake exits when its standard input closes
        if (child_) (void)child_->wait();
    }

    [[nodiscard]] std::string origin() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

    void set_script(const nlohmann::json& script) const { std::ofstream(script_) << script.dump(); }

    // Every request received so far, one JSON object each, in arrival order.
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
    std::string scheme_;
    std::optional<process::Child> child_;
    process::UniqueFd stdin_;
    int port_ = 0;
};

}  // namespace vantrel::test_support
