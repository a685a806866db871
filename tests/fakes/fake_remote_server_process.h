// Starts fake_remote_server for one test: a script file and a requests file in a temporary
// folder, the process on a free loopback port, and everything gone when the object is.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace vantrel::test_support {

class FakeRemoteServer {
public:
    // `folder` must exist; the script starts empty (every request answers 404).
    explicit FakeRemoteServer(const std::filesystem::path& folder)
        : script_(folder / "fake_script.json"), requests_(folder / "fake_requests.jsonl") {
        set_routes(nlohmann::json::array());
        std::ofstream(requests_).flush();
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe2 failed";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string program = VANTREL_FAKE_REMOTE_SERVER;
        std::string script = script_.string(), requests = requests_.string();
        std::vector<char*> argv{program.data(), const_cast<char*>("0"), script.data(), requests.data(), nullptr};
        int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        if (rc != 0) {
            ::close(out[0]);
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
            return;
        }
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        ::close(out[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
        if (port_ == 0) ADD_FAILURE() << "the fake server did not report its port";
    }

    FakeRemoteServer(const FakeRemoteServer&) = delete;
    FakeRemoteServer& operator=(const FakeRemoteServer&) = delete;

    ~FakeRemoteServer() {
        if (stdin_ >= 0) ::close(stdin_);  // the fake exits when its standard input closes
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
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
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

}  // namespace vantrel::test_support
